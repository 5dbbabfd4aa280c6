/*
 * Opens the patient window through the main window's logic. A failure is shown as an error
 * message, and null is returned. On success it marks cmPaciente as pressed, redraws the main
 * window, and keeps a QPointer to the PacienteView it finds among the child windows, so
 * refreshOpened does nothing once that window is closed.
 */
#include "app/PacienteOpener.h"

#include "app/MainWindow.h"
#include "app/PacienteView.h"
#include "shell/TfrmPrincipal.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <exception>

namespace orvalis {

PacienteOpener::PacienteOpener(MainWindow& window, TfrmPrincipal& principal, Ui& ui)
    : window_(window), principal_(principal), ui_(ui) {}

TfrmPaciente* PacienteOpener::AbrirPaciente() {
    try {
        principal_.AbrirPaciente();
    } catch (const std::exception& e) {
        ui_.showMessage(e.what(), Ui::MessageKind::Error);
        return nullptr;
    }
    principal_.pressedButton = "cmPaciente";
    window_.refresh();
    opened_ = nullptr;
    // If more than one patient window is open, the last one in the child-window list is the one
    // kept.
    for (QMdiSubWindow* w : window_.mdi()->subWindowList())
        if (auto* view = qobject_cast<PacienteView*>(w->widget())) opened_ = view;
    return opened_ ? &opened_->logic() : nullptr;
}

void PacienteOpener::refreshOpened() {
    if (opened_) opened_->refresh();
}

} // namespace orvalis
