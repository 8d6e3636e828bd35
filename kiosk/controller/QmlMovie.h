#pragma once

#include "kiosk/controller/engine/CustomerMovie.h"

#include <QPointer>
#include <QQuickWidget>

class QQuickItem;

// A customer screen movie written in QML: the frame labels are the states of
// its root item, the movie variables its string properties, and it sends its
// commands with the signal command(name, args).
class QmlMovie : public CustomerMovie
{
    Q_OBJECT

public:
    explicit QmlMovie(QWidget *parent = nullptr);
    ~QmlMovie() override;

    QWidget *widget() override;
    bool LoadMovie(const QString &fileName) override;
    QString movieFile() const override { return m_file; }
    void TGotoLabel(const QString &target, const QString &label) override;
    QString currentLabel() const override;
    void SetVariable(const QString &name, const QString &value) override;
    QString GetVariable(const QString &name) const override;

    // The root item of the loaded movie (nullptr when none is loaded).
    QQuickItem *rootItem() const;

    // QML property names cannot begin with a capital letter, so a movie
    // variable lives in the property of the same name with its first letter
    // in lower case ("AccFieldvar" is the property accFieldvar).
    static QString propertyName(const QString &variable);

private slots:
    void onCommand(const QString &name, const QString &args);

private:
    // The window that shows the movie may own and delete the view first.
    QPointer<QQuickWidget> m_view;
    QString m_file;
};
