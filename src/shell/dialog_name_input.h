#pragma once

#include <QPointer>
#include <QWidget>

#include "entry/entry_pane.h"

namespace quillet {

// The operations' name and site questions, asked with the real dialogs.
class DialogNameInput final : public NameInput {
public:
    explicit DialogNameInput(QWidget* owner) : m_owner(owner) {}

    std::optional<std::string> AskName(const std::string& title, const std::string& initialText,
                                       const std::string& caption) override;
    std::optional<CardRecord> AskSite(const CardRecord& site) override;

private:
    QPointer<QWidget> m_owner;
};

}  // namespace quillet
