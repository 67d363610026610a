#include "viewers/TextViewerModel.h"

#include "managers/NowPlayingBarManager.h"
#include "platform/Console.h"
#include "platform/MainThread.h"
#include "platform/PosixFiles.h"
#include "platform/WorkThreads.h"
#include "viewers/TextFileReading.h"

#include <QThreadPool>

TextViewerModel::TextViewerModel(QObject *parent) : QObject(parent) {}

TextViewerModel::~TextViewerModel()
{
    screenDisappeared();
}

void TextViewerModel::setViewPath(const ViewPath &viewPath)
{
    m_viewPath = viewPath;
    m_file = viewPath.file();
    Q_EMIT viewPathChanged();
}

QString TextViewerModel::title() const
{
    return PosixFiles::displayText(m_file.name);
}

void TextViewerModel::setNowPlayingBarManager(NowPlayingBarManager *manager)
{
    if (!m_keyboard.setManager(manager, this, [this] { Q_EMIT bottomInsetChanged(); }))
        return;
    Q_EMIT nowPlayingBarManagerChanged();
    Q_EMIT bottomInsetChanged();
}

int TextViewerModel::bottomInset() const
{
    return m_keyboard.isShowing() ? 0 : kBottomInset;
}

void TextViewerModel::loadText()
{
    const bool wasLoading = isLoading();
    const quint64 token = ++m_loadToken;
    if (!wasLoading)
        Q_EMIT isLoadingChanged();
    WorkThreads::pool()->start([guard = MainThread::Guard(this), self = QPointer<TextViewerModel>(this),
                                          path = m_file.path, token] {
        TextFileReading::Result result = TextFileReading::read(path);
        QList<TextChunksModel::Piece> pieces;
        if (result.text)
            pieces = TextChunksModel::split(*result.text);
        guard.post([self, token, result = std::move(result), pieces = std::move(pieces)]() mutable {
            if (!result.text)
                Console::printLine(result.failure);
            if (token < self->m_appliedToken)
                return;
            self->m_appliedToken = token;
            if (result.text && *result.text != self->text()) {
                self->m_chunks.setText(std::move(*result.text), std::move(pieces));
                self->m_selection.clamp();
                Q_EMIT self->textChanged();
            }
            if (!self->isLoading())
                Q_EMIT self->isLoadingChanged();
        });
    });
}

void TextViewerModel::keyboardWillShow()
{
    m_keyboard.set(true);
}

void TextViewerModel::keyboardWillHide()
{
    m_keyboard.set(false);
}

void TextViewerModel::screenDisappeared()
{
    m_keyboard.release();
}
