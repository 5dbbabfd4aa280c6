/*
 * Implements the program's Ui with Qt dialogs: messages, yes/no questions, a text prompt, a form
 * over table fields, the wait cursor and a blocking wait on pending work. When not interactive,
 * the dialog methods return at once with false or nothing, and messages go to standard error.
 * await runs a nested event loop that ignores user input until the work ends. It shows a
 * cancellable progress dialog only when the work outlasts kProgressDelay.
 */
#include "app/QtUi.h"

#include "app/QtText.h"
#include "core/PendingWork.h"
#include "data/Table.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <chrono>
#include <iostream>

namespace orvalis {

void QtUi::showMessage(std::string_view text, MessageKind kind) {
    if (!interactive_) {
        // Text is Windows-1252 inside the program, so it is converted to UTF-8 before being
        // written.
        std::cerr << Cp1252ToUtf8(text) << '\n';
        return;
    }
    const QString title = QStringLiteral("Orvalis");
    switch (kind) {
    case MessageKind::Information:
        QMessageBox::information(parent_, title, ToQString(text));
        break;
    case MessageKind::Warning:
        QMessageBox::warning(parent_, title, ToQString(text));
        break;
    case MessageKind::Error:
        QMessageBox::critical(parent_, title, ToQString(text));
        break;
    }
}

bool QtUi::confirm(std::string_view text, std::string_view title) {
    if (!interactive_) return false;
    return QMessageBox::question(parent_, ToQString(title), ToQString(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtUi::confirmDefaultNo(std::string_view text, std::string_view title) {
    if (!interactive_) return false;
    // Same as confirm but with No as the default button, so pressing Enter declines.
    return QMessageBox::question(parent_, ToQString(title), ToQString(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::string> QtUi::inputBox(std::string_view caption, std::string_view prompt,
                                          std::string_view initial) {
    if (!interactive_) return std::nullopt;
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, ToQString(caption), ToQString(prompt),
                                               QLineEdit::Normal, ToQString(initial), &ok);
    // Cancel gives nullopt, which stays distinct from accepting an empty string.
    if (!ok) return std::nullopt;
    return FromQString(text);
}

bool QtUi::editRecord(std::string_view caption, Table& table, const std::vector<std::string>& fields) {
    if (!interactive_) return false;
    QDialog dialog(parent_);
    dialog.setWindowTitle(ToQString(caption));
    auto* form = new QFormLayout(&dialog);
    std::vector<QLineEdit*> edits;
    // The edits vector keeps the order of fields, so the write-back loop pairs them by index.
    for (const auto& name : fields) {
        Field& f = table.fieldByName(name);
        auto* edit = new QLineEdit(ToQString(f.asString()), &dialog);
        // A field size of zero or less leaves the edit unlimited. A field named Senha is masked.
        if (f.size() > 0) edit->setMaxLength(f.size());
        if (name == "Senha") edit->setEchoMode(QLineEdit::Password);
        form->addRow(ToQString(f.def().displayLabel()), edit);
        edits.push_back(edit);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // On cancel nothing is written. Fields are assigned only after OK, all in one pass.
    if (dialog.exec() != QDialog::Accepted) return false;
    for (std::size_t i = 0; i < fields.size(); ++i)
        table.fieldByName(fields[i]).setAsString(FromQString(edits[i]->text()));
    return true;
}

void QtUi::beginWait() {
    // Qt stacks override cursors, so each beginWait needs a matching endWait.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUi::endWait() {
    QApplication::restoreOverrideCursor();
}

void QtUi::processEvents() {
    QCoreApplication::processEvents();
}

} // namespace orvalis

namespace orvalis {
namespace {

// A call that answers within this time shows no dialog, so quick calls do not flicker.
constexpr std::chrono::milliseconds kProgressDelay{500};

} // namespace

void QtUi::await(PendingWork& work) {
    QEventLoop loop;
    // Quitting is queued, so it takes effect inside the running loop whatever context the callback
    // runs in.
    work.notifyWhenDone(
        [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    // Painting and timers go on; clicks and keys wait until the call is over, so no second action
    // starts inside a half-finished one.
    QTimer grace;
    grace.setSingleShot(true);
    QObject::connect(&grace, &QTimer::timeout, &loop, &QEventLoop::quit);
    grace.start(kProgressDelay);
    // First phase: wait up to kProgressDelay. exec ends either when the work finishes or when the
    // grace timer fires, so both are rechecked.
    while (!work.done() && grace.isActive())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Without interaction no dialog is shown and the loop runs until the work is done.
    if (!interactive_) {
        while (!work.done())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else if (!work.done()) {
        // Application-modal: the other windows keep painting but take no input until the call ends.
        QProgressDialog dialog(ToQString("Consultando o consult\xF3rio\x85"), ToQString("Cancelar"), 0, 0,
                               parent_);
        dialog.setWindowTitle(QStringLiteral("Orvalis"));
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumDuration(0);
        // With auto reset and close off and a 0..0 range, the dialog stays up as a busy indicator
        // until the work ends.
        dialog.setAutoReset(false);
        dialog.setAutoClose(false);
        // Cancelling hides the dialog: the last moments until the transfer gives up take no input.
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&work, &loop] {
            work.cancel();
            loop.quit();
        });
        dialog.show();
        while (!work.done())
            loop.exec(dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    // Clears the callback, because it refers to loop, a local that ends with this call.
    work.notifyWhenDone({});
}

} // namespace orvalis
