#include "lazyiconengine.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace glossmere {

LazyIconEngine::LazyIconEngine(QList<File> files)
    : m_files(std::move(files)), m_read(std::size_t(m_files.size()))
{
}

QPixmap LazyIconEngine::pngPicture(const QString &path)
{
    // A reader left to tell the format itself first asks every image format
    // plugin installed whether it reads the file, which loads them all with
    // their libraries: a score on a desktop that installs the extra formats.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

qsizetype LazyIconEngine::bestFor(const QSize &size) const
{
    // QIcon's rule, file by file, by area: of the one so far and the next,
    // the smaller one that is still at least as large as asked for, or where
    // neither is the larger; on a tie the later file.
    const qint64 wanted = qint64(size.width()) * size.height();
    qsizetype best = -1;
    qint64 bestArea = 0;
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        const qint64 area = qint64(m_files[i].size) * m_files[i].size;
        bool next = true;
        if (best >= 0) {
            if (std::max(area, bestArea) >= wanted)
                next = area >= wanted && (bestArea < wanted || area <= bestArea);
            else
                next = area >= bestArea;
        }
        if (next) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

QPixmap LazyIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    const qsizetype best = bestFor(size);
    if (best < 0)
        return {};
    QIcon &read = m_read[std::size_t(best)];
    if (read.isNull())
        read = QIcon(pngPicture(m_files[best].path));
    // A ratio of 1 asks the file's icon for the pixmap of size itself.
    return read.pixmap(size, 1.0, mode, state);
}

QPixmap LazyIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                                     qreal scale)
{
    // The files are pictures of one pixel a pixel: a scale only asks for a
    // larger size, which size already is.
    Q_UNUSED(scale);
    return pixmap(size, mode, state);
}

QSize LazyIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    Q_UNUSED(mode);
    Q_UNUSED(state);
    const qsizetype best = bestFor(size);
    if (best < 0)
        return {};
    QSize actual(m_files[best].size, m_files[best].size);
    if (actual.width() > size.width() || actual.height() > size.height())
        actual.scale(size, Qt::KeepAspectRatio);
    return actual;
}

void LazyIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                           QIcon::State state)
{
    const QPaintDevice *device = painter->device();
    const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
}

QList<QSize> LazyIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    // The files are the icon's normal pictures; the others are made of them.
    QList<QSize> sizes;
    if (mode == QIcon::Normal && state == QIcon::Off) {
        for (const File &file : std::as_const(m_files))
            sizes.append(QSize(file.size, file.size));
    }
    return sizes;
}

bool LazyIconEngine::isNull()
{
    return m_files.isEmpty();
}

QString LazyIconEngine::key() const
{
    return QStringLiteral("LazyIconEngine");
}

QIconEngine *LazyIconEngine::clone() const
{
    auto *copy = new LazyIconEngine(m_files);
    copy->m_read = m_read;
    return copy;
}

} // namespace glossmere
