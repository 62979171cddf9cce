/*
 * Answers the name and site questions by running modal dialogs parented to the owner widget. A
 * dialog that is not accepted yields no value; otherwise the name or site entered is returned.
 */
#include "shell/dialog_name_input.h"

#include "shell/name_input_dialog.h"
#include "shell/site_input_dialog.h"

namespace quillet {

std::optional<std::string> DialogNameInput::AskName(const std::string& title, const std::string& initialText,
                                                    const std::string& caption) {
    NameInputDialog dialog(QString::fromStdString(title), QString::fromStdString(initialText),
                           QString::fromStdString(caption), m_owner);
    // Any result other than Accepted, closing the window included, counts as a cancel.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Name();
}

std::optional<CardRecord> DialogNameInput::AskSite(const CardRecord& site) {
    SiteInputDialog dialog(site, m_owner);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Site();
}

}  // namespace quillet
