#include "pages/fmuFiscalizationBefore.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/PageUtils.h"
#include "pages/fmuFiscalizationInfo.h"
#include "registration/RegProcedure.h"
#include "registration/RegReport.h"

#include "base/Exceptions.h"

#include <QDateTime>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
constexpr int MemoLeft = 8;
constexpr int MemoTop = 32;
// The preview: two columns, labels padded to 24 characters, on screen only.
constexpr int PreviewWidth = 80;
constexpr int PreviewLabelWidth = 24;
// The register's clock and the computer's may differ by this much (seconds) without a warning.
constexpr qint64 ClockTolerance = 5 * 60;
// The clock warning under the preview, shown only when the clocks differ.
constexpr int ClockPanelHeight = 58;
constexpr int ClockButtonWidth = 240;
// The register's refusal of a time before its storage's last document.
constexpr int DateBeforeLastDocument = 172;

QString ClockText(const QDateTime &ADateTime)
{
    return ADateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}
} // namespace

TfmFiscalizationBefore::TfmFiscalizationBefore(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmFiscalizationBefore"));
    setWindowTitle(QStringLiteral("Регистрация ККТ"));

    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(MemoLeft, 10, DesignedWidth - 2 * MemoLeft, 16);

    // A preview of what is about to be registered, read-only: nothing typed here would be
    // registered, and Enter stays with "Далее >".
    Memo = MakeReportMemo(this);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    pnlClock = new QWidget(this);
    pnlClock->setObjectName(QStringLiteral("pnlClock"));
    lblClock = new QLabel(pnlClock);
    lblClock->setObjectName(QStringLiteral("lblClock"));
    lblClock->setWordWrap(true);
    lblClock->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont ClockFont = lblClock->font();
    ClockFont.setBold(true);
    lblClock->setFont(ClockFont);
    SetTextColor(lblClock, Qt::red);
    btnSetClock = new QPushButton(QStringLiteral("Установить время ККТ по компьютеру"), pnlClock);
    btnSetClock->setObjectName(QStringLiteral("btnSetClock"));
    // Enter stays with "Далее >".
    btnSetClock->setAutoDefault(false);
    ConnectHandler(btnSetClock, &QPushButton::clicked, this, &TfmFiscalizationBefore::btnSetClockClick);
    pnlClock->setVisible(false);
    PlaceMemo();
}

void TfmFiscalizationBefore::PlaceMemo()
{
    // Anchored to all four sides of the page; the clock warning, when shown, below it.
    const int Warning = pnlClock->isVisibleTo(this) ? ClockPanelHeight + MemoLeft : 0;
    Memo->setGeometry(MemoLeft, MemoTop, width() - 2 * MemoLeft, height() - MemoTop - MemoLeft - Warning);
    const int PanelWidth = width() - 2 * MemoLeft;
    pnlClock->setGeometry(MemoLeft, height() - MemoLeft - ClockPanelHeight, PanelWidth, ClockPanelHeight);
    lblClock->setGeometry(0, 0, PanelWidth - ClockButtonWidth - MemoLeft, ClockPanelHeight);
    btnSetClock->setGeometry(PanelWidth - ClockButtonWidth, (ClockPanelHeight - 30) / 2, ClockButtonWidth, 30);
}

void TfmFiscalizationBefore::resizeEvent(QResizeEvent *AEvent)
{
    TParamPage::resizeEvent(AEvent);
    PlaceMemo();
}

void TfmFiscalizationBefore::FormShow()
{
    TDisconnectGuard Disconnect(Driver);
    PlaceMemo();
    const TRegParams &Params = Controller().RegParams;
    lbl1->setText(Params.FirstTime
                      ? QStringLiteral("Будет произведена регистрация ККТ со следующими параметрами:")
                      : QStringLiteral("Будет произведена перерегистрация ККТ со следующими параметрами:"));
    FSlip.SetWidth(PreviewWidth);
    FSlip.SetWidth2(PreviewLabelWidth);
    FSlip.SetRightAligned(false);
    FSlip.Clear();
    FillRegistrationReport(FSlip, Params, false);
    Memo->setPlainText(FSlip.Lines().join(u'\n'));
    CheckDeviceClock();
}

void TfmFiscalizationBefore::CheckDeviceClock()
{
    // Every document of the registration carries the register's clock, and after it the clock
    // cannot be set back before the last document: a wrong clock is put right now or never.
    TDisconnectGuard Disconnect(Driver);
    QString Warning;
    try {
        const QDateTime Device = ReadDeviceDateTime();
        const QDateTime Computer = QDateTime::currentDateTime();
        if (qAbs(Device.secsTo(Computer)) > ClockTolerance)
            Warning = QStringLiteral("Внимание! Время ККТ отличается от времени компьютера более чем на 5 минут.\n"
                                     "ККТ: %1, компьютер: %2")
                          .arg(ClockText(Device), ClockText(Computer));
    } catch (const Exception &E) {
        // The registration itself does not depend on it: the page tells and goes on.
        Warning = QStringLiteral("Внимание! Не удалось прочитать время ККТ: ") + E.Message();
    }
    lblClock->setText(Warning);
    SetTextColor(lblClock, Qt::red);
    btnSetClock->setVisible(true);
    pnlClock->setVisible(!Warning.isEmpty());
    PlaceMemo();
}

void TfmFiscalizationBefore::btnSetClockClick()
{
    const QDateTime Computer = QDateTime::currentDateTime();
    {
        TDisconnectGuard Disconnect(Driver);
        try {
            SetDeviceDateTime(Computer);
        } catch (const Exception &E) {
            if (Driver->ResultCode() != DateBeforeLastDocument)
                throw;
            throw Exception(E.Message() + ClockRefusalAdvice(Computer));
        }
    }
    CheckDeviceClock();
    if (pnlClock->isVisibleTo(this))
        return;
    // What was set, and Enter registers.
    lblClock->setText(QStringLiteral("Время ККТ установлено: ") + ClockText(Computer));
    SetTextColor(lblClock, palette().color(QPalette::WindowText));
    btnSetClock->setVisible(false);
    pnlClock->setVisible(true);
    PlaceMemo();
    Controller().FocusNext();
}

QString TfmFiscalizationBefore::ClockRefusalAdvice(const QDateTime &AComputer)
{
    // The storage's status carries its last document's date and time.
    QString Last;
    try {
        CheckDriverResult(Driver->FNGetStatus());
        Last =
            QStringLiteral("\r\nПоследний документ ФН: ") + ClockText(QDateTime(Driver->Date(), Driver->Time())) + u'.';
    } catch (const Exception &) {
    }
    return Last
           + QStringLiteral("\r\nВремя ККТ нельзя установить раньше последнего документа. Проверьте часы "
                            "компьютера (сейчас на нем %1): дата, время и часовой пояс.")
                 .arg(ClockText(AComputer));
}

void TfmFiscalizationBefore::Next()
{
    TDisconnectGuard Disconnect(Driver);
    WriteRegParams(Controller().RegParams);
    Controller().NextPageClass = &TfmFiscalizationInfo::staticMetaObject;
}
