#pragma once

#include <QImage>
#include <QList>
#include <QString>

// Collects what the printer put on paper for one receipt (text lines, paper
// feeds, raster images and cuts) and draws it as a picture and a text file.
class ReceiptRenderer
{
public:
    static constexpr int PaperWidth = 576; // dots
    static constexpr int LineHeight = 24; // dots of one line feed

    void addLine(const QString &text);
    void addFeed(int dots);
    void addImage(const QImage &image);
    void addCut();

    bool isEmpty() const { return m_elements.isEmpty(); }
    void clear() { m_elements.clear(); }

    QImage picture() const;
    QString text() const;

    // Writes <base>.txt, then <base>.png; false when a file cannot be
    // written. Safe on any thread.
    bool save(const QString &basePath) const;

private:
    struct Element
    {
        enum Type { Line, Feed, Image, Cut } type;
        QString text;
        int dots = 0;
        QImage image;
    };
    QList<Element> m_elements;
};
