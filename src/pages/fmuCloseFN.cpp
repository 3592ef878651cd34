#include "pages/fmuCloseFN.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/PageUtils.h"
#include "pages/fmuSelectWorkType.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace {
constexpr int Margin = 20;
constexpr int SaveWidth = 280;
constexpr int SaveHeight = 36;
} // namespace

TfmCloseFN::TfmCloseFN(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmCloseFN"));
    setWindowTitle(QStringLiteral("Закрытие архива ФН"));

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFont(BoldArial(13));
    lblStatus->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblStatus->setWordWrap(true);

    btnSaveQ9 = new QPushButton(QStringLiteral("Сохранить в формате Q9..."), this);
    btnSaveQ9->setObjectName(QStringLiteral("btnSaveQ9"));
    btnSaveQ9->setFont(BoldArial(16));
    btnSaveQ9->hide();
    connect(btnSaveQ9, &QPushButton::clicked, this, [this] { btnSaveQ9Click(); });

    resize(DesignedWidth, DesignedHeight);
}

void TfmCloseFN::resizeEvent(QResizeEvent *AEvent)
{
    TParamPage::resizeEvent(AEvent);
    lblStatus->setGeometry(0, 40, width(), 120);
    // Anchored to the lower left corner.
    btnSaveQ9->setGeometry(Margin, height() - Margin - SaveHeight, SaveWidth, SaveHeight);
}

void TfmCloseFN::SetStatus(const QString &AText, bool AError)
{
    QPalette Palette = lblStatus->palette();
    Palette.setColor(QPalette::WindowText, AError ? Qt::red : Qt::black);
    lblStatus->setPalette(Palette);
    lblStatus->setText(AText);
}

void TfmCloseFN::FormShow()
{
    btnSaveQ9->hide();
    TDisconnectGuard Guard(Driver);
    // The outcome of the closing is shown on the page, not as an error box.
    if (Driver->FNCloseFiscalMode() != 0) {
        SetStatus(QStringLiteral("Ошибка при закрытии архива ФН: ") + QString::number(Driver->ResultCode())
                      + QStringLiteral(", ") + Driver->ResultCodeDescription(),
                  true);
        return;
    }
    SetStatus(QStringLiteral("Архив ФН успешно закрыт "), false);
    if (!Controller().Q9Mode)
        return;
    // A failure here leaves the archive closed; only the report file is not offered.
    ReadQ9Params();
    btnSaveQ9->show();
}

void TfmCloseFN::ReadQ9Params()
{
    // Each value is stored as soon as it is read: after an error the record keeps what was read.
    FQ9Params.DocNumber = Driver->DocumentNumber();
    FQ9Params.FiscalSign = Driver->FiscalSignAsString();
    FQ9Params.Address = TrimText(ReadTableStr(18, 1, 9));
    // Models older than the place of settlement have no field 14: the line stays empty.
    FQ9Params.PayPlace = TrimText(ReadTableStrOpt(18, 1, 14));
    FQ9Params.UserName = TrimText(ReadTableStr(18, 1, 7));
    FQ9Params.INN = TrimText(ReadTableStr(18, 1, 2));
    FQ9Params.RNM = TrimText(ReadTableStr(18, 1, 3));
    FQ9Params.KKTSerial = TrimText(ReadTableStr(18, 1, 1));
    FQ9Params.FFD = ReadFFDVersion();
    FQ9Params.Cashier = TrimText(ReadTableStr(18, 1, 8));
    FQ9Params.CashierINN.clear();
    FQ9Params.FNSerial = TrimText(ReadTableStr(18, 1, 4));
    // The document number the closing left in the driver designates the closing document.
    CheckDriverResult(Driver->FNGetStatus());
    CheckDriverResult(Driver->FNFindDocument());
    FQ9Params.DateTime = QDateTime(Driver->Date(), Driver->Time());
    CheckDriverResult(Driver->FNGetCurrentSessionParams());
    FQ9Params.SessionNumber = Driver->SessionNumber();
}

void TfmCloseFN::btnSaveQ9Click()
{
    const QString FileName = Dialogs().SaveFileName(
        QStringLiteral("Сохранить в формате Q9"), QStringLiteral("*.txt (*.txt);;*.* (*.*)"),
        CloseFNReportFileName(FQ9Params.KKTSerial, FQ9Params.DateTime), QStringLiteral("txt"));
    if (FileName.isEmpty())
        return;
    WriteCloseFNReportFile(FQ9Params, FileName);
}

void TfmCloseFN::Next()
{
    Controller().NextPageClass = &TfmSelectWorkType::staticMetaObject;
}
