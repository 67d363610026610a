#include "tageditor/TagEditorScreen.h"

#include "managers/NowPlayingBarManager.h"
#include "platform/Bundle.h"
#include "platform/FileHandle.h"
#include "platform/ImageSource.h"
#include "platform/MainThread.h"
#include "platform/PictureMemory.h"
#include "platform/PosixFiles.h"
#include "platform/SecurityScopedAccess.h"
#include "platform/WorkThreads.h"

#include <QFile>
#include <QThreadPool>

namespace {

// The whole file, or none when it cannot be opened or read.
std::optional<QByteArray> readWholeFile(const QString &path)
{
    FileHandle handle = FileHandle::openRegularFile(path);
    QFile file;
    if (!handle.isValid() || !file.open(handle.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QString shownName(const FSFile &file)
{
    const QString name = file.extension.isEmpty() ? file.name : file.name + QLatin1Char('.') + file.extension;
    return PosixFiles::displayText(name);
}

} // namespace

TagEditorScreen::TagEditorScreen(QObject *parent) : QObject(parent)
{
    m_rows.setEditor(&m_editor);
    connect(&m_editor, &TagEditorModel::tagDataChanged, this, &TagEditorScreen::refreshAlbumArt);
    connect(&m_editor, &TagEditorModel::isInitialLoadCompletedChanged, this, &TagEditorScreen::cardsChanged);
    connect(&m_editor, &TagEditorModel::saveStateChanged, this, &TagEditorScreen::saveStateChanged);
}

TagEditorScreen::~TagEditorScreen()
{
    screenDisappeared();
    if (!m_artKey.isEmpty())
        PictureMemory::release(m_artKey);
}

void TagEditorScreen::setViewPath(const ViewPath &viewPath)
{
    m_viewPath = viewPath;
    QList<FSFile> files;
    if (viewPath.kind() == ViewPath::Kind::tagEditorSingle)
        files = {viewPath.file()};
    else if (viewPath.kind() == ViewPath::Kind::tagEditorMultiple)
        files = viewPath.files();
    m_editor.setFiles(std::move(files));
    Q_EMIT viewPathChanged();
}

QString TagEditorScreen::title() const
{
    if (isSingleFile())
        return PosixFiles::displayText(m_editor.files().first().name);
    return Bundle::main().localizedString(QStringLiteral("BatchEdit.MultipleFiles"));
}

void TagEditorScreen::setNowPlayingBarManager(NowPlayingBarManager *manager)
{
    if (!m_keyboard.setManager(manager, this, [this] { Q_EMIT bottomSpacerHeightChanged(); }))
        return;
    Q_EMIT nowPlayingBarManagerChanged();
    Q_EMIT bottomSpacerHeightChanged();
}

void TagEditorScreen::setFocusedField(int field)
{
    const int next = focusedFieldFromRawValue(field) ? field : -1;
    if (m_focusedField == next)
        return;
    m_focusedField = next;
    Q_EMIT focusedFieldChanged();
}

int TagEditorScreen::bottomSpacerHeight() const
{
    return m_keyboard.isShowing() ? 0 : kBottomSpacerHeight;
}

QString TagEditorScreen::albumArtSource() const
{
    return ImageSource::memory(m_artKey);
}

QString TagEditorScreen::saveLabel() const
{
    switch (m_editor.saveState()) {
    case SaveState::notSaved: return QStringLiteral("notSaved");
    case SaveState::saving: return QStringLiteral("saving");
    case SaveState::saved: break;
    }
    return m_editor.failedFiles().isEmpty() ? QStringLiteral("saved") : QStringLiteral("failed");
}

void TagEditorScreen::appear()
{
    m_editor.initialLoad();
}

void TagEditorScreen::save()
{
    m_editor.save();
}

void TagEditorScreen::editField(int field, const QString &text)
{
    const auto focus = focusedFieldFromRawValue(field);
    if (!focus)
        return;
    const TagFormRows::Row &row = TagFormRows::row(*focus);
    Tag tag = m_editor.tagData();
    const QString cleaned = TagFieldFilter::apply(row.filter, text);
    if (tag.*(row.field) == cleaned)
        return;
    tag.*(row.field) = cleaned;
    m_editor.setTagData(tag);
}

void TagEditorScreen::focusNextField()
{
    if (m_focusedField < 0 || m_focusedField == rawValue(FocusedField::discNumber))
        return;
    setFocusedField(m_focusedField + 1);
}

void TagEditorScreen::insertTrackNumberToken()
{
    editField(rawValue(FocusedField::trackNumber), QLatin1String(TagFieldFilter::kTrackNumberToken));
}

void TagEditorScreen::dismissKeyboard()
{
    setFocusedField(-1);
}

void TagEditorScreen::keyboardWillShow()
{
    m_keyboard.set(true);
}

void TagEditorScreen::keyboardWillHide()
{
    m_keyboard.set(false);
}

void TagEditorScreen::screenDisappeared()
{
    m_keyboard.release();
}

void TagEditorScreen::showFilePicker()
{
    if (m_isSelectingFile)
        return;
    m_isSelectingFile = true;
    Q_EMIT isSelectingFileChanged();
}

void TagEditorScreen::filePickerClosed()
{
    if (!m_isSelectingFile)
        return;
    m_isSelectingFile = false;
    Q_EMIT isSelectingFileChanged();
}

void TagEditorScreen::albumArtFilePicked(const QString &path)
{
    if (!SecurityScopedAccess::startAccessing(path))
        return;
    // A later choice of the same picture in Pictures counts as a new choice.
    if (!m_selectedPhoto.isEmpty()) {
        m_selectedPhoto.clear();
        Q_EMIT selectedPhotoChanged();
    }
    loadPicture(path, Unreadable::clear);
}

void TagEditorScreen::photoPicked(const QString &path)
{
    if (path.isEmpty())
        return;
    m_selectedPhoto = path;
    Q_EMIT selectedPhotoChanged();
    loadPicture(path, Unreadable::keep);
}

// The file is read on a worker; only the newest choice is applied, whatever order the
// reads end in. The bytes are kept as they are: saving converts them.
void TagEditorScreen::loadPicture(const QString &path, Unreadable unreadable)
{
    const quint64 token = ++m_pictureToken;
    WorkThreads::pool()->start([guard = MainThread::Guard(this), self = QPointer(this), path, token,
                                          unreadable] {
        std::optional<QByteArray> bytes = readWholeFile(path);
        SecurityScopedAccess::stopAccessing(path);
        guard.post([self, token, unreadable, bytes = std::move(bytes)] {
            if (token != self->m_pictureToken)
                return;
            if (bytes && !bytes->isEmpty())
                self->m_editor.setAlbumArt(*bytes);
            else if (!bytes && unreadable == Unreadable::clear)
                self->m_editor.setAlbumArt(QVariant());
        });
    });
}

void TagEditorScreen::refreshAlbumArt()
{
    const std::optional<QByteArray> &art = m_editor.tagData().albumArt;
    const QByteArray bytes = art.value_or(QByteArray());
    if (bytes.constData() == m_shownArt.constData() || bytes == m_shownArt)
        return;
    if (!m_artKey.isEmpty())
        PictureMemory::release(m_artKey);
    m_shownArt = bytes;
    m_artKey = bytes.isEmpty() ? QString() : PictureMemory::hold(bytes);
    Q_EMIT albumArtSourceChanged();
}

void TagEditorScreen::saveStateChanged()
{
    Q_EMIT cardsChanged();
    Q_EMIT saveLabelChanged();
    QString message;
    if (m_editor.saveState() == SaveState::saving) {
        message.clear();
    } else if (m_editor.saveState() == SaveState::saved && !m_editor.failedFiles().isEmpty()) {
        QStringList names;
        for (const FSFile &file : m_editor.failedFiles())
            names << shownName(file);
        message = Bundle::main().localizedString(QStringLiteral("TagEditor.NotSaved.Text"), names.join(QStringLiteral(", ")));
    } else {
        return; // a failure stays shown until the next save or until dismissed
    }
    if (message == m_failureMessage)
        return;
    m_failureMessage = message;
    Q_EMIT failureMessageChanged();
}

void TagEditorScreen::dismissFailure()
{
    if (m_failureMessage.isEmpty())
        return;
    m_failureMessage.clear();
    Q_EMIT failureMessageChanged();
}
