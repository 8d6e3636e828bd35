#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class CustomerCommands;
class CustomerMovie;
class QLabel;
struct SiteContext;

// The window on the customer's touch screen: the movie of the chosen
// language, filling the window, and the image of the cheque just scanned on
// top of it. What the movie's commands ask for goes to the engine as its
// commands, with the values the customer typed or chose.
class frmBScreen : public QWidget
{
    Q_OBJECT

public:
    // closeAdverts ends the advertisements the customer touched.
    frmBScreen(const SiteContext &site, CustomerCommands &commands, std::function<void()> closeAdverts,
               QWidget *parent = nullptr);

    // What the customer typed; the amount as the amount entry took it
    // (formatted, as its field shows it).
    QString TypedNumber;
    QString strTypedAmt;
    QString strTypedRef;
    QString strTypedRealAmt;
    // Language of the loaded movie: 1 English, 2 Chinese, 0 none yet.
    qint32 CurrLang = 0;

    CustomerMovie *FlashStart = nullptr;
    QLabel *ImgEdit1 = nullptr;

    void init();
    // Shows the window over the whole display, above the kiosk's windows
    // shown before it, also where no window manager places or stacks
    // windows (the usual way a kiosk runs X).
    void showOnDisplay();
    void ScnLangSwitch(qint32 lang);
    static QString FlashLName(qint32 state);
    void ShowImage(const QString &fname);
    void ClearScnVar();
    // What the movie's commands do.
    void FlashStart_FSCommand(const QString &command, const QString &args);

    // Puts another movie in place of the QML one (the scripted customer);
    // the window takes it over.
    void setMovie(CustomerMovie *movie);

    // Every frame label, in state order.
    static QStringList FrameLabels();
    static QString movieFileName(qint32 lang);

    // Whether the right mouse button brings up the operator's console.
    bool consoleOnRightClick() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FitMovieToWindow();
    void bringUpMainWindow();
    void confirm(const QString &args);
    void showReenteredAmounts(const QString &args);
    void print(const QString &args);

    const SiteContext &m_site;
    CustomerCommands &m_commands;
    std::function<void()> m_closeAdverts;
    bool m_imageLoaded = false;
};
