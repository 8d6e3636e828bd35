/*
 * Shows one cheque image scaled to the widget and centred in it. Loading replaces image and path
 * together, and painting works from the image alone, so a resize needs no new read of the file.
 */
#include "kiosk/supervisor/ChequeImageView.h"

#include <QImageReader>
#include <QPainter>

namespace {

// Room for a cheque image beside the viewer's other controls, in pixels.
constexpr int MinimumViewWidth = 560;
constexpr int MinimumViewHeight = 250;

} // namespace

ChequeImageView::ChequeImageView(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(MinimumViewWidth, MinimumViewHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Clears first, so a failed read leaves neither the previous cheque nor its path behind. The path
// is stored only once the image has been decoded.
bool ChequeImageView::setFile(const QString &path, QString *error)
{
    clear();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    m_image = image;
    m_file = path;
    update();
    return true;
}

void ChequeImageView::clear()
{
    m_image = QImage();
    m_file.clear();
    update();
}

void ChequeImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 1200 x 600 image in a 560 x 250 view is limited by the height: it becomes 500 x 250 and is
    // drawn 30 pixels from the left edge.
    const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(
        QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, m_image);
}
