#pragma once

#include <QDialog>

#include "store/card_record.h"

namespace quillet {

// Asks for a site's name, address and description, starting from a site; OK takes all three as typed, empty
// ones too.
class SiteInputDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteInputDialog)

public:
    explicit SiteInputDialog(const CardRecord& site, QWidget* parent = nullptr);

    void accept() override;
    // The site accepted, as stored text.
    const CardRecord& Site() const { return m_site; }

private:
    CardRecord m_site;
};

}  // namespace quillet
