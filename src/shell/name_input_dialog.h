#pragma once

#include <QDialog>
#include <string>

namespace quillet {

// Asks for one name. OK with an empty text or a single blank does nothing; otherwise the text, blanks and
// all, is the answer.
class NameInputDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NameInputDialog)

public:
    NameInputDialog(const QString& title, const QString& text, const QString& caption, QWidget* parent = nullptr);

    void accept() override;
    // The name accepted, as stored text.
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
};

}  // namespace quillet
