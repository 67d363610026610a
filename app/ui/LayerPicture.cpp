#include "app/ui/LayerPicture.h"

#include <QQuickWindow>
#include <QSGDynamicTexture>
#include <QSGImageNode>
#include <QSGTextureProvider>

namespace {

// Renders the layer again where its source changed, before the frame is drawn, and
// marks the picture dirty only then.
class LayerPictureNode : public QSGNode
{
public:
    explicit LayerPictureNode(QSGImageNode *image) : m_image(image)
    {
        appendChildNode(image);
        setFlag(QSGNode::UsePreprocess);
    }

    void setTexture(QSGTexture *texture)
    {
        m_layer = qobject_cast<QSGDynamicTexture *>(texture);
        if (m_image->texture() != texture)
            m_image->setTexture(texture);
    }
    QSGImageNode *image() const { return m_image; }

    void preprocess() override
    {
        if (!m_layer || !m_layer->updateTexture())
            return;
        m_image->setSourceRect(QRectF(QPointF(0, 0), m_layer->textureSize()));
        m_image->markDirty(QSGNode::DirtyMaterial);
    }

private:
    QSGImageNode *m_image;
    QPointer<QSGDynamicTexture> m_layer;
};

} // namespace

LayerPicture::LayerPicture(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void LayerPicture::setSource(QQuickItem *source)
{
    if (m_source == source)
        return;
    m_source = source;
    // A change beneath the layer asks for a frame through the layer's own item; the
    // picture takes the new texture in that frame's preprocess.
    Q_EMIT sourceChanged();
    update();
}

QSGNode *LayerPicture::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<LayerPictureNode *>(oldNode);
    QSGTextureProvider *provider = m_source && m_source->isTextureProvider() ? m_source->textureProvider() : nullptr;
    QSGTexture *texture = provider ? provider->texture() : nullptr;
    if (!texture || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        QSGImageNode *image = window()->createImageNode();
        image->setOwnsTexture(false);
        node = new LayerPictureNode(image);
    }
    node->setTexture(texture);
    node->image()->setRect(boundingRect());
    node->image()->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
}
