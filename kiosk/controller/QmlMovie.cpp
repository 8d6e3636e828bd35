/*
 * Shows a QML file in a quick widget and lets the engine drive it as a movie: labels become states
 * of the root item and variables become its properties. LoadMovie() must succeed first, since the
 * other calls go through rootItem() and do nothing, or return an empty string, while it is null.
 * In the other direction, the root item's command signal is passed on as FSCommand.
 */
#include "kiosk/controller/QmlMovie.h"

#include "kiosk/foundation/frmLogger.h"

#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QUrl>

QmlMovie::QmlMovie(QWidget *parent) : CustomerMovie(parent)
{
    m_view = new QQuickWidget(parent);
    m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_view->setClearColor(Qt::white);
}

QmlMovie::~QmlMovie()
{
    // The widget belongs to the parent window when there is one.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QWidget *QmlMovie::widget()
{
    return m_view;
}

QString QmlMovie::propertyName(const QString &variable)
{
    if (variable.isEmpty())
        return variable;
    return variable.left(1).toLower() + variable.mid(1);
}

bool QmlMovie::LoadMovie(const QString &fileName)
{
    // Recorded before the checks, so movieFile() names the last file asked for even when loading
    // it fails.
    m_file = fileName;
    if (!m_view)
        return false;
    if (!QFileInfo::exists(fileName)) {
        frmLogger::instance().Error(QStringLiteral("Customer screen movie not found: ") + fileName);
        // An empty source unloads the previous movie, so a missing file does not leave the old one
        // on the screen.
        m_view->setSource(QUrl());
        return false;
    }
    // A movie file may have been replaced since it was last loaded.
    m_view->engine()->clearComponentCache();
    m_view->setSource(QUrl::fromLocalFile(fileName));
    // Any status but Ready counts as a failure, as does a missing root item, because the
    // connection below needs one.
    if (m_view->status() != QQuickWidget::Ready || !m_view->rootObject()) {
        QStringList messages;
        for (const QQmlError &error : m_view->errors())
            messages << error.toString();
        frmLogger::instance().Error(QStringLiteral("Customer screen movie cannot be loaded: ") + fileName
                                    + QStringLiteral(" ") + messages.join(QStringLiteral("; ")));
        return false;
    }
    // The signal is declared in QML and has no C++ member to point to, so it is connected by its
    // text. Each load creates a new root object, which is why this is done again every time.
    connect(m_view->rootObject(), SIGNAL(command(QString, QString)), this, SLOT(onCommand(QString, QString)));
    return true;
}

QQuickItem *QmlMovie::rootItem() const
{
    return m_view ? m_view->rootObject() : nullptr;
}

void QmlMovie::TGotoLabel(const QString &target, const QString &label)
{
    // The state is set on the root item whatever target is named.
    Q_UNUSED(target)
    if (QQuickItem *root = rootItem())
        root->setState(label);
}

QString QmlMovie::currentLabel() const
{
    QQuickItem *root = rootItem();
    return root ? root->state() : QString();
}

void QmlMovie::SetVariable(const QString &name, const QString &value)
{
    QQuickItem *root = rootItem();
    if (!root)
        return;
    const QByteArray property = propertyName(name).toUtf8();
    // setProperty() with an undeclared name would quietly add a dynamic property that the movie's
    // bindings do not see, so the name is checked first and a wrong one is logged.
    if (root->metaObject()->indexOfProperty(property.constData()) < 0) {
        frmLogger::instance().Warn(QStringLiteral("The customer screen has no variable ") + name);
        return;
    }
    root->setProperty(property.constData(), value);
}

QString QmlMovie::GetVariable(const QString &name) const
{
    QQuickItem *root = rootItem();
    if (!root)
        return QString();
    // An unknown name gives an invalid value and so an empty string, without the warning that
    // SetVariable() logs.
    return root->property(propertyName(name).toUtf8().constData()).toString();
}

void QmlMovie::onCommand(const QString &name, const QString &args)
{
    emit FSCommand(name, args);
}
