#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QString>

#include <vector>

namespace glossmere {

// An icon of PNG files of known square sizes, each read only when a size
// it is the best one for is first asked for.
//
// QIcon reads and decodes every file as it is added. The program's icon
// comes in six sizes, up to 256 pixels, and the start-up sets it before
// the first window shows; most systems then ask for one or two small
// sizes (the title bar's and the task bar's), so most of that decoding
// was for nothing. What it gives for any size, mode and state is what a
// QIcon of all the files gives: it takes the file such an icon would take
// (the smallest at least as large as asked for, else the largest) and lets
// a QIcon of that file alone make the picture.
class LazyIconEngine : public QIconEngine
{
public:
    struct File
    {
        int size;
        QString path;
    };

    // The files in the order a QIcon would have them added.
    explicit LazyIconEngine(QList<File> files);

    // The picture of a PNG file, read as one.
    static QPixmap pngPicture(const QString &path);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;
    QString key() const override;
    QIconEngine *clone() const override;

private:
    // The index of the file for size, or -1 when there is none.
    qsizetype bestFor(const QSize &size) const;

    QList<File> m_files;
    std::vector<QIcon> m_read; // by file, made when first used
};

} // namespace glossmere
