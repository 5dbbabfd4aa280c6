/*
 * Wires keyboard shortcuts into the application: function keys for the main window's actions with
 * an F1 list of them, Ctrl+F to a window's search field, and an application-wide event filter that
 * gives every editable QDateEdit its own keys. The F1 list is built when it is asked for, from the
 * actions matched in kTeclasJanelas that are visible at that moment. The date filter keeps one run
 * of typed digits. The run is reset on focus, on a change of field, on any other key, or after
 * eight digits, and is re-read as a date on each new digit.
 */
#include "app/ShortcutKeys.h"

#include "app/MainWindow.h"
#include "app/QtDate.h"
#include "app/QtText.h"
#include "core/DateFieldKeys.h"
#include "shell/TeclasAtalho.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orvalis {

namespace {

// Shows the key list modally as a read-only two-column table, one row per pair, with the key first
// and the function second.
void ShowTeclasAtalho(MainWindow& parent, const std::vector<std::pair<std::string, std::string>>& teclas) {
    QDialog dialog(&parent);
    dialog.setObjectName("dlgTeclasAtalho");
    dialog.setWindowTitle(QStringLiteral("Teclas de atalho"));
    auto* lista = new QTableWidget(static_cast<int>(teclas.size()), 2, &dialog);
    lista->setObjectName("listaTeclas");
    lista->setHorizontalHeaderLabels({QStringLiteral("Tecla"), QStringLiteral("Função")});
    lista->verticalHeader()->setVisible(false);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (std::size_t i = 0; i < teclas.size(); ++i) {
        lista->setItem(static_cast<int>(i), 0, new QTableWidgetItem(ToQString(teclas[i].first)));
        lista->setItem(static_cast<int>(i), 1, new QTableWidgetItem(ToQString(teclas[i].second)));
    }
    lista->resizeColumnsToContents();
    lista->horizontalHeader()->setStretchLastSection(true);
    lista->resizeRowsToContents();
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), &dialog);
    fechar->setDefault(true);
    // The Fechar button rejects, the same as Esc.
    QObject::connect(fechar, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(lista);
    layout->addWidget(fechar, 0, Qt::AlignRight);
    dialog.resize(560, 600);
    // The zero timer fires inside dialog.exec(), once the dialog is open, so onDialogShown
    // receives a shown dialog. Because the timer's context is &dialog, it is dropped if the dialog
    // goes away first.
    if (parent.onDialogShown)
        QTimer::singleShot(0, &dialog, [&parent, &dialog] { parent.onDialogShown(&dialog); });
    dialog.exec();
}

// Answers the date keys in any QDateEdit; typed digits are gathered until another key or eight of them.
class DateFieldKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application, so every event of every object passes through here. Anything
    // other than a focus or key event for an editable date field is let through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The date box's line edit may hold the focus in its place.
        auto* field = qobject_cast<QDateEdit*>(watched);
        if (!field && qobject_cast<QLineEdit*>(watched)) field = qobject_cast<QDateEdit*>(watched->parent());
        if (!field || field->isReadOnly()) return false;
        // Focus entering a date field starts a fresh digit run; the focus event itself still goes
        // on.
        if (event->type() == QEvent::FocusIn) digits_.clear();
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl and Alt combinations pass through so application shortcuts keep working while a
        // date field has focus.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        const DateTime current = FromQDate(field->date());
        std::optional<DateFieldKey> action;
        switch (key->key()) {
        case Qt::Key_Plus:
            action = DateFieldKey::NextDay;
            break;
        case Qt::Key_Minus:
            action = DateFieldKey::PreviousDay;
            break;
        case Qt::Key_PageDown:
            action = DateFieldKey::NextMonth;
            break;
        case Qt::Key_PageUp:
            action = DateFieldKey::PreviousMonth;
            break;
        // Qt::Key_T covers both t and T, since Shift is not checked.
        case Qt::Key_T:
            action = DateFieldKey::Today;
            break;
        default:
            break;
        }
        // A recognised key ends any digit run and is consumed by returning true, so the date box
        // never handles it itself.
        if (action) {
            digits_.clear();
            field->setDate(ToQDate(ApplyDateFieldKey(current, *action, Now())));
            return true;
        }
        if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) {
            // A new run starts on a different field or when eight digits are already held, so a
            // ninth digit begins a run of that digit alone.
            if (field != last_ || digits_.size() >= 8) digits_.clear();
            last_ = field;
            digits_.push_back(static_cast<char>('0' + (key->key() - Qt::Key_0)));
            // The whole run is re-read against the field's current date on each digit. When it
            // yields no date the field stays unchanged, but the digit is still consumed.
            if (const std::optional<DateTime> date = DateFromTypedDigits(current, digits_))
                field->setDate(ToQDate(*date));
            return true;
        }
        // Any other key ends the run and reaches the date box as usual.
        digits_.clear();
        return false;
    }

private:
    // Digits typed so far. There is one run for all date fields, hence last_.
    std::string digits_;
    // The field the run belongs to; it is only compared, never dereferenced.
    const QDateEdit* last_ = nullptr;
};

} // namespace

// Walks kTeclasJanelas in its own order and binds each entry whose action name is in actions.
// Entries with no matching action are skipped, so the F1 list never shows them.
void AddShortcutKeys(MainWindow& window, const std::map<std::string, QAction*>& actions) {
    std::vector<std::pair<std::string, QAction*>> comTecla;
    for (const TeclaJanela& t : kTeclasJanelas) {
        const auto found = actions.find(t.acao);
        if (found == actions.end()) continue;
        QAction* action = found->second;
        // The key text is read as Latin-1 for the shortcut and appended as is to the tool tip.
        action->setShortcut(QKeySequence(QString::fromLatin1(t.tecla)));
        action->setToolTip(action->text() + " (" + t.tecla + ")");
        comTecla.emplace_back(t.acao, action);
    }
    auto* ajuda = new QAction(QStringLiteral("Teclas de atalho"), &window);
    ajuda->setObjectName("acTeclasAtalho");
    ajuda->setShortcut(QKeySequence(Qt::Key_F1));
    // Listed as the toolbar is at the moment: a hidden window's key does nothing.
    QObject::connect(ajuda, &QAction::triggered, &window, [&window, comTecla] {
        std::vector<std::pair<std::string, std::string>> acoes;
        for (const auto& [name, action] : comTecla)
            if (action->isVisible()) acoes.emplace_back(name, FromQString(action->text()));
        ShowTeclasAtalho(window, TeclasDeAtalho(acoes));
    });
    // Added to the window so F1 works wherever focus is inside it, without a menu or toolbar
    // entry.
    window.addAction(ajuda);
}

void AddSearchKey(QWidget* window, QWidget* field) {
    auto* pesquisar = new QAction(QStringLiteral("Pesquisar"), window);
    pesquisar->setObjectName("acPesquisar");
    pesquisar->setShortcut(QKeySequence::Find);
    // WidgetWithChildrenShortcut limits Ctrl+F to focus within window or its children, so several
    // windows can each have their own without conflicting.
    pesquisar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(pesquisar, &QAction::triggered, field, [field] {
        field->setFocus(Qt::ShortcutFocusReason);
        // Selecting the old text lets the next keystrokes replace it.
        if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
    });
    window->addAction(pesquisar);
}

void InstallDateFieldKeys(QObject* owner) {
    // The filter is a child of owner and is deleted with it; Qt removes a destroyed filter from
    // the application.
    qApp->installEventFilter(new DateFieldKeyFilter(owner));
}

} // namespace orvalis
