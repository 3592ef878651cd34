#include "pages/fmuCloseFN.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/PageUtils.h"
#include "pages/fmuSelectWorkType.h"
#include "registration/RegProcedure.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace {
constexpr int Margin = 20;
constexpr int SaveWidth = 280;
constexpr int SaveHeight = 36;
constexpr int RetryWidth = 160;
} // namespace

TfmCloseFN::TfmCloseFN(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmCloseFN"));
    setWindowTitle(QStringLiteral("Закрытие архива ФН"));

    lblStatus = MakeMessageLabel(this, "lblStatus", BoldArial(13));

    btnSaveQ9 = new QPushButton(QStringLiteral("Сохранить в формате Q9..."), this);
    btnSaveQ9->setObjectName(QStringLiteral("btnSaveQ9"));
    btnSaveQ9->setFont(BoldArial(16));
    btnSaveQ9->hide();
    ConnectHandler(btnSaveQ9, &QPushButton::clicked, this, [this] { btnSaveQ9Click(); });

    lblRetry = new QLabel(QStringLiteral("Архив закрыт, но не все данные для отчета прочитаны из ККТ.\r\n"
                                         "Нажмите \"Повторить\", чтобы прочитать их еще раз"),
                          this);
    lblRetry->setObjectName(QStringLiteral("lblRetry"));
    lblRetry->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblRetry->setWordWrap(true);
    btnRetry = new QPushButton(QStringLiteral("Повторить"), this);
    btnRetry->setObjectName(QStringLiteral("btnRetry"));
    btnRetry->setFont(BoldArial(16));
    ConnectHandler(btnRetry, &QPushButton::clicked, this, [this] {
        TDisconnectGuard Guard(Driver);
        ReadQ9Params();
    });
    SetRetryShown(false);
}

void TfmCloseFN::resizeEvent(QResizeEvent *AEvent)
{
    TParamPage::resizeEvent(AEvent);
    lblStatus->setGeometry(0, 40, width(), 120);
    // Shown only after a successful closing, whose status takes one line.
    lblRetry->setGeometry(Margin, 80, width() - 2 * Margin, 40);
    btnRetry->setGeometry((width() - RetryWidth) / 2, 126, RetryWidth, SaveHeight);
    // Anchored to the lower left corner.
    btnSaveQ9->setGeometry(Margin, height() - Margin - SaveHeight, SaveWidth, SaveHeight);
}

void TfmCloseFN::SetStatus(const QString &AText, bool AError)
{
    SetTextColor(lblStatus, AError ? Qt::red : Qt::black);
    lblStatus->setText(AText);
}

void TfmCloseFN::SetRetryShown(bool AShown)
{
    lblRetry->setVisible(AShown);
    btnRetry->setVisible(AShown);
}

void TfmCloseFN::FormShow()
{
    btnSaveQ9->hide();
    SetRetryShown(false);
    FReadsDone = 0;
    TDisconnectGuard Guard(Driver);
    FClosedBefore = false;
    // The outcome of the closing is shown on the page, not as an error box.
    if (Driver->FNCloseFiscalMode() != 0) {
        const QString Failure = QStringLiteral("Ошибка при закрытии архива ФН: ")
                                + QString::number(Driver->ResultCode()) + QStringLiteral(", ")
                                + Driver->ResultCodeDescription();
        // A storage closed before (on an earlier visit, or by a closing whose answer was lost)
        // refuses a second closing; that is no failure, and its report is still due.
        if (Driver->FNGetStatus() != 0 || Driver->FNState() != int(TFNState::ArchiveClosed)) {
            SetStatus(Failure, true);
            return;
        }
        FClosedBefore = true;
    }
    SetStatus(FClosedBefore ? QStringLiteral("Архив ФН уже закрыт") : QStringLiteral("Архив ФН успешно закрыт "),
              false);
    if (!Controller().Q9Mode)
        return;
    ReadQ9Params();
}

void TfmCloseFN::ReadQ9Params()
{
    // A failure leaves the archive closed; the report file waits for the reads to succeed.
    SetRetryShown(true);
    ReadCloseFNReport(FQ9Params, FClosedBefore, FReadsDone);
    SetRetryShown(false);
    btnSaveQ9->show();
}

void TfmCloseFN::btnSaveQ9Click()
{
    const QString FileName = ChooseFileToSave(QStringLiteral("Сохранить в формате Q9"), TextFileKind,
                                              CloseFNReportFileName(FQ9Params.KKTSerial, FQ9Params.DateTime));
    if (FileName.isEmpty())
        return;
    TellReplacedChars(FileName, WriteCloseFNReportFile(FQ9Params, FileName));
}

void TfmCloseFN::Next()
{
    Controller().NextPageClass = &TfmSelectWorkType::staticMetaObject;
}
