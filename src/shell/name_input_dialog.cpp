/*
 * Shows a dialog built from a resource template, puts the caption and starting name into its group
 * box and line edit, and on OK converts the typed text to stored form.
 */
#include "shell/name_input_dialog.h"

#include <QGroupBox>
#include <QLineEdit>

#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "ui/dialog_builder.h"
#include "ui/screen_text.h"

namespace quillet {

NameInputDialog::NameInputDialog(const QString& title, const QString& text, const QString& caption, QWidget* parent)
    : QDialog(parent) {
    BuildDialog(*this, *res::FindDialogTemplate(res::kNameInputDialog));
    setWindowTitle(title);
    Control<QGroupBox>(*this, res::kNameGroup)->setTitle(caption);
    auto* edit = Control<QLineEdit>(*this, res::kNameEdit);
    edit->setText(text);
    edit->setFocus();
}

void NameInputDialog::accept() {
    const QString text = Control<QLineEdit>(*this, res::kNameEdit)->text();
    if (text.isEmpty() || text == QStringLiteral(" ")) {
        // Returning without QDialog::accept keeps the dialog open; two blanks or a name with a
        // leading blank still pass.
        return;
    }
    // Set only on an accepted OK, so after Cancel m_name keeps its previous value.
    m_name = FromScreenText(text);
    QDialog::accept();
}

}  // namespace quillet
