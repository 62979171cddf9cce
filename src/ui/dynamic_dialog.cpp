/*
 * Builds each dynamic dialog's controls from its template in the constructor. The layout engine is
 * made first, in the initializer list, so the controls already exist when a subclass later calls
 * InitializeLayout. An unknown template id leaves the window without controls.
 */
#include "ui/dynamic_dialog.h"

#include <QCloseEvent>

#include "res/dialog_template.h"
#include "ui/dialog_builder.h"

namespace quillet {
namespace {

void BuildFromTemplate(QWidget& window, int templateId) {
    if (const res::DialogTemplate* dialogTemplate = res::FindDialogTemplate(templateId)) {
        BuildDialog(window, *dialogTemplate);
    }
}

}  // namespace

DynamicDialog::DynamicDialog(int templateId, QWidget* parent, int freedom, int flags)
    : QDialog(parent), m_engine(*this, freedom, flags) {
    BuildFromTemplate(*this, templateId);
    // Size changes go through the layout engine, so QDialog's own size grip is turned off.
    setSizeGripEnabled(false);
}

DynamicChildDialog::DynamicChildDialog(int templateId, QWidget* parent, int freedom, int flags)
    : QWidget(parent), m_engine(*this, freedom, flags) {
    BuildFromTemplate(*this, templateId);
    // Only the child dialog gets a position name, derived from its template id.
    m_engine.SetPositionName(QString::fromStdString(PositionName(static_cast<unsigned long>(templateId))));
}

DynamicBarDialog::DynamicBarDialog(int templateId, QWidget* parent) : DynamicDialog(templateId, parent) {
    setModal(false);
}

void DynamicBarDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open here; reject() then closes it the same way Cancel
    // does.
    event->ignore();
    reject();
}

}  // namespace quillet
