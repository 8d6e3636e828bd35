#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// The viewer's image view: one cheque image, fitted into the view with its
// proportions kept.
class ChequeImageView : public QWidget
{
    Q_OBJECT

public:
    explicit ChequeImageView(QWidget *parent = nullptr);

    // Reads and shows the image file; false, with the reader's reason, when
    // it cannot be read or decoded, and the view is then empty.
    bool setFile(const QString &path, QString *error = nullptr);
    void clear();

    // The file on show; empty when the view is empty.
    QString file() const { return m_file; }
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QString m_file;
};
