#include "window/OpenDialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

TFileDialog::TFileDialog(QWidget* parent) : QFileDialog(parent) {
    // Qt's own dialog, so that it can take typed names of missing files and the read-only box.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setSizeGripEnabled(true);

    FReadOnly = new QCheckBox(tr("Obre com a només lectura"), this);
    FReadOnly->setObjectName("ReadOnlyBox");
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(FReadOnly, grid->rowCount(), 0, 1, grid->columnCount());

    FFileName = findChild<QLineEdit*>("fileNameEdit");
    // Qt disables Open while the typed text names no existing file; typed text is always allowed.
    if (auto* buttons = findChild<QDialogButtonBox*>()) {
        FOpenButton = buttons->button(QDialogButtonBox::Open);
        if (FOpenButton)
            FOpenButton->installEventFilter(this);
    }
    if (FFileName && FOpenButton)
        connect(FFileName, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!text.trimmed().isEmpty())
                FOpenButton->setEnabled(true);
        });

    // Qt reads a typed name relative to the folder shown, whichever way it was entered; a name
    // that holds a folder part would otherwise point into a folder of the same name inside it.
    if (auto* model = findChild<QFileSystemModel*>()) {
        FFolder = model->rootPath();
        connect(model, &QFileSystemModel::rootPathChanged, this, [this](const QString& folder) {
            if (FFileName) {
                const QString moved = FollowFolder(FFileName->text(), FFolder, folder);
                if (moved != FFileName->text())
                    FFileName->setText(moved);
            }
            FFolder = folder;
        });
    }
}

QString TFileDialog::FollowFolder(const QString& typed, const QString& from, const QString& to) {
    // Several names are quoted, as the dialog writes them; one name is the whole text.
    const bool quoted = typed.contains('"');
    QStringList names;
    if (quoted) {
        const QStringList tokens = typed.split('"');
        for (qsizetype i = 1; i < tokens.size(); i += 2)
            names << tokens[i];
    } else {
        names << typed;
    }
    QStringList kept;
    bool changed = false;
    for (const QString& name : names) {
        // Full names, and those from a home folder, are the same wherever the dialog is.
        if (!name.contains('/') || name.startsWith('/') || name.startsWith('~')) {
            kept << name;
            continue;
        }
        changed = true;
        const QString moved = QDir(to).relativeFilePath(QDir::cleanPath(from + '/' + name));
        if (moved != "." && moved != ".." && !moved.startsWith("../"))
            kept << moved;
    }
    if (!changed)
        return typed;
    if (!quoted)
        return kept.value(0);
    for (QString& name : kept)
        name = '"' + name + '"';
    return kept.join(' ');
}

void TFileDialog::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        // Until it is shown the dialog has no frame of its own; the one its window has comes
        // close. A remembered place is kept on the screen it is on.
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        const bool placed = testAttribute(Qt::WA_Moved);
        QScreen* screen =
            placed ? QGuiApplication::screenAt(QRect(pos(), size()).center()) : nullptr;
        if (!screen)
            screen = owner ? owner->screen() : this->screen();
        FitScreen(screen, owner && owner->isVisible() ? FrameOf(owner) : QMargins(), placed);
    }
    // Qt then centres a dialog that has no place of its own over its window, within the screen.
    QFileDialog::showEvent(event);
}

bool TFileDialog::event(QEvent* event) {
    const bool handled = QFileDialog::event(event);
    // Once the window manager has framed the dialog, its own frame is known: a window that can be
    // resized may have a grip along its foot that its fixed-size window has not.
    if (!FFramed && isVisible() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        frameGeometry() != geometry()) {
        FFramed = true;
        FitScreen(screen(), FrameOf(this), true);
    }
    return handled;
}

QMargins TFileDialog::FrameOf(const QWidget* window) {
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void TFileDialog::FitScreen(QScreen* screen, const QMargins& frame, bool keepPlace) {
    const QRect room = screen->availableGeometry().marginsRemoved(frame);
    resize(size().boundedTo(room.size()));
    if (!keepPlace)
        return;
    // Moved only as far as it takes to bring the whole frame onto the screen; too big even now
    // (Qt keeps the layout's least size), its top left stays in sight.
    const QPoint corner(frame.left(), frame.top());
    QRect inner(pos() + corner, size());
    inner.moveLeft(std::max(room.left(), std::min(inner.left(), room.right() + 1 - inner.width())));
    inner.moveTop(std::max(room.top(), std::min(inner.top(), room.bottom() + 1 - inner.height())));
    move(inner.topLeft() - corner);
}

void TFileDialog::accept() {
    QStringList files, folders;
    for (const QString& path : selectedFiles())
        (QFileInfo(path).isDir() ? folders : files) << path;
    if (files.isEmpty()) {
        // A folder alone is entered, as Qt does with a typed one.
        if (folders.size() == 1) {
            setDirectory(folders.first());
            if (FFileName)
                FFileName->clear();
            HideCompletions();
        }
        return;
    }
    FFiles = files;
    // QFileDialog::accept would refuse names of missing files; the run reports them instead.
    QDialog::accept();
}

void TFileDialog::done(int result) {
    // Qt leaves the completion list open after Enter, holding the mouse and keyboard: the next
    // click anywhere would only close it.
    HideCompletions();
    QFileDialog::done(result);
}

void TFileDialog::HideCompletions() {
    if (FFileName && FFileName->completer() && FFileName->completer()->popup())
        FFileName->completer()->popup()->hide();
}

bool TFileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FOpenButton && event->type() == QEvent::EnabledChange &&
        !FOpenButton->isEnabled()) {
        if (FFileName && !FFileName->text().trimmed().isEmpty())
            FOpenButton->setEnabled(true);
    }
    return QFileDialog::eventFilter(watched, event);
}

TOpenDialog::TOpenDialog(QWidget* parent) : QObject(parent), FParent(parent) {}

void TOpenDialog::SetFilter(const QString& filter) {
    FFilters = ConvertFilter(filter);
}

QStringList TOpenDialog::ConvertFilter(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split('|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern.trimmed() == "*.*")
                pattern = "*";
        result << parts[i] + " (" + patterns.join(' ') + ")";
    }
    return result;
}

bool TOpenDialog::Execute() {
    FFiles.clear();
    TFileDialog dialog(FParent);
    dialog.setNameFilters(FFilters);
    if (!FFilters.isEmpty())
        dialog.selectNameFilter(FFilters.first());
    if (!FState.isEmpty())
        dialog.restoreState(FState);
    if (!FDirectory.isEmpty())
        dialog.setDirectory(FDirectory);
    if (FGeometry.isValid()) {
        dialog.resize(FGeometry.size());
        dialog.move(FGeometry.topLeft());
    }
    dialog.ReadOnlyBox()->setChecked(FReadOnly);
    // The last name stays, selected, so that typing replaces it.
    if (QLineEdit* edit = dialog.FileNameEdit()) {
        edit->setText(FFileName);
        edit->selectAll();
    }

    const bool accepted = dialog.exec() == QDialog::Accepted;

    FState = dialog.saveState();
    FDirectory = dialog.directory().absolutePath();
    // A name typed with its folder leaves the dialog where it was; it reopens where the files are
    // (a folder that is not there leaves it where it was).
    if (accepted)
        FDirectory = QFileInfo(dialog.Files().first()).absolutePath();
    FGeometry = QRect(dialog.pos(), dialog.size());
    FReadOnly = dialog.ReadOnlyBox()->isChecked();
    if (QLineEdit* edit = dialog.FileNameEdit())
        FFileName = edit->text();
    if (accepted)
        FFiles = dialog.Files();
    return !FFiles.isEmpty();
}
