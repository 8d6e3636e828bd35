#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class CustomerMovie;
class QLabel;

// The window on the customer's touch screen: the movie of the chosen
// language, filling the window, and the image of the cheque just scanned on
// top of it. One program-wide window, made on first use.
class frmBScreen : public QWidget
{
    Q_OBJECT

public:
    static frmBScreen &instance();
    // Deletes the program-wide window (tests, program end).
    static void releaseInstance();

    // What the customer typed.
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
    QString TeskScreenReject(const QString &rejectCode);
    // What the movie's commands do.
    void FlashStart_FSCommand(const QString &command, const QString &args);

    // Puts another movie in place of the QML one (the scripted customer);
    // the window takes it over.
    void setMovie(CustomerMovie *movie);

    // Every frame label, in state order.
    static QStringList FrameLabels();
    static QString movieFileName(qint32 lang);

    // Whether the right mouse button brings up the operator's console.
    static bool consoleOnRightClick();

    // Amounts as the screen reads them: digits, at most two decimals, an
    // optional thousands comma; the cents, or -1 when the text is no amount.
    static qint64 amountInCents(const QString &text);
    // The largest amount the deposit request can carry (ten digits of cents).
    static constexpr qint64 MaxAmountCents = 9999999999LL;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit frmBScreen(QWidget *parent = nullptr);
    void FitMovieToWindow();
    void bringUpMainWindow();
    void confirmAmount();
    void confirmReference();
    void confirmReenteredAmount();
    void confirmGoingOn(const QString &args);
    void selectAccount(const QString &args);
    void showReenteredAmounts(const QString &args);
    void cancel(const QString &args);
    void print(const QString &args);

    bool m_imageLoaded = false;
};
