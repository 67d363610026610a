#pragma once

#include <QPointer>
#include <QQuickItem>

// Shows the texture of a ShaderEffectSource (its source), drawn again only in the
// frames in which that texture was rendered again. The software scene graph draws a
// ShaderEffectSource of its own again in every frame of the window, whatever changed:
// under a scrolling line that is the whole strip, thirty times a second.
class LayerPicture : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit LayerPicture(QQuickItem *parent = nullptr);

    QQuickItem *source() const { return m_source; }
    void setSource(QQuickItem *source);

Q_SIGNALS:
    void sourceChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    QPointer<QQuickItem> m_source;
};
