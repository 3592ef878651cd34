#include "pages/fmuOFDParams.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "core/Dialogs.h"
#include "files/OFDTemplate.h"
#include "pages/PageUtils.h"
#include "pages/fmuSelectNetType.h"
#include "pages/fmuUserParams.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString TemplateFilter = QStringLiteral("*.xml (*.xml);;*.* (*.*)");

void RequireValue(const QLineEdit *AEdit, const QString &AName)
{
    if (AEdit->text().isEmpty())
        throw Exception(QStringLiteral("Введите значение \"") + AName + QStringLiteral("\"!"));
}

template <typename TRead>
QString StoredOr(const QString &AStored, TRead ARead)
{
    return AStored.isEmpty() ? ARead() : AStored;
}
} // namespace

TfmOFDParams::TfmOFDParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmOFDParams"));
    setWindowTitle(QStringLiteral("Настройки ОФД"));

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(20, 12, 20, 12);
    Layout->setSpacing(10);

    auto *lblHint = new QLabel(QStringLiteral("Введите нужные настройки и нажмите  \"Далее\""), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    Layout->addWidget(lblHint);

    auto *Grid = new QGridLayout();
    Grid->setHorizontalSpacing(12);
    Grid->setVerticalSpacing(8);
    Grid->setColumnStretch(1, 1);
    int Row = 0;
    auto AddEdit = [this, Grid, &Row](const char *AName, const QString &ALabel) {
        auto *Label = new QLabel(ALabel, this);
        auto *Edit = new QLineEdit(this);
        Edit->setObjectName(QLatin1String(AName));
        Label->setBuddy(Edit);
        Grid->addWidget(Label, Row, 0);
        Grid->addWidget(Edit, Row, 1);
        ++Row;
        return Edit;
    };
    edtOFDServer = AddEdit("edtOFDServer", QStringLiteral("Сервер ОФД (URL):"));
    edtOFDPort = AddEdit("edtOFDPort", QStringLiteral("Порт сервера ОФД:"));
    edtOFDName = AddEdit("edtOFDName", QStringLiteral("Имя ОФД:"));
    edtOFDUrl = AddEdit("edtOFDUrl", QStringLiteral("URL ОФД:"));
    edtINNOFD = AddEdit("edtINNOFD", QStringLiteral("ИНН ОФД:"));
    edtTaxOfficeURL = AddEdit("edtTaxOfficeURL", QStringLiteral("URL налог. органа:"));
    Layout->addLayout(Grid);

    auto *Buttons = new QHBoxLayout();
    Buttons->addStretch(1);
    btnOpenFile = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton),
                                  QStringLiteral("Открыть шаблон..."), this);
    btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    btnSaveFile = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                  QStringLiteral("Сохранить шаблон..."), this);
    btnSaveFile->setObjectName(QStringLiteral("btnSaveFile"));
    for (QPushButton *Button : {btnOpenFile, btnSaveFile}) {
        // Enter on a focused template button presses that button, not "Далее >".
        Button->setAutoDefault(true);
        Button->setMinimumSize(160, 30);
        Buttons->addWidget(Button);
    }
    Layout->addLayout(Buttons);
    Layout->addStretch(1);

    connect(btnOpenFile, &QPushButton::clicked, this, &TfmOFDParams::btnOpenFileClick);
    connect(btnSaveFile, &QPushButton::clicked, this, &TfmOFDParams::btnSaveFileClick);
}

void TfmOFDParams::FormShow()
{
    const bool OFDEnabled = Controller().RegParams.OFDEnabled;
    SetEditEnabled(edtOFDServer, OFDEnabled);
    SetEditEnabled(edtOFDPort, OFDEnabled);
    ReadFromKKT();
}

void TfmOFDParams::ReadFromKKT()
{
    TDisconnectGuard Guard(Driver);
    const TRegParams &P = Controller().RegParams;
    // Everything is read before an edit changes, so a failed read leaves the page as it was.
    QString Server = edtOFDServer->text();
    QString Port = edtOFDPort->text();
    if (P.OFDEnabled) {
        Server = StoredOr(P.OFDServer, [] { return ReadTableStr(19, 1, 1); });
        Port = QString::number(P.OFDPort != 0 ? P.OFDPort : ReadTableInt(19, 1, 2));
    }
    const QString Name = StoredOr(P.OFDName, [] { return ReadTableStr(18, 1, 10); });
    const QString Url = StoredOr(P.OFDUrl, [] { return ReadTableStr(18, 1, 11); });
    const QString INN = StoredOr(P.OFDINN, [] { return ReadTableStr(18, 1, 12); });
    const QString TaxOfficeURL = StoredOr(P.TaxOfficeURL, [] { return ReadTableStr(18, 1, 13); });
    edtOFDServer->setText(Server);
    edtOFDPort->setText(Port);
    edtOFDName->setText(Name);
    edtOFDUrl->setText(Url);
    edtINNOFD->setText(INN);
    edtTaxOfficeURL->setText(TaxOfficeURL);
}

void TfmOFDParams::CheckValues() const
{
    if (Controller().RegParams.OFDEnabled) {
        RequireValue(edtOFDServer, QStringLiteral("Сервер ОФД"));
        RequireValue(edtOFDPort, QStringLiteral("Порт сервера ОФД"));
    }
    RequireValue(edtOFDName, QStringLiteral("Имя ОФД"));
    RequireValue(edtOFDUrl, QStringLiteral("URL ОФД"));
    RequireValue(edtINNOFD, QStringLiteral("ИНН ОФД"));
    RequireValue(edtTaxOfficeURL, QStringLiteral("URL налог. органа"));
    CheckStorableEdit(edtOFDServer, QStringLiteral("Сервер ОФД"));
    CheckStorableEdit(edtOFDName, QStringLiteral("Имя ОФД"));
    CheckStorableEdit(edtOFDUrl, QStringLiteral("URL ОФД"));
    CheckStorableEdit(edtINNOFD, QStringLiteral("ИНН ОФД"));
    CheckStorableEdit(edtTaxOfficeURL, QStringLiteral("URL налог. органа"));
}

void TfmOFDParams::SaveToKKT(TRegParams &AParams) const
{
    AParams.OFDServer = edtOFDServer->text();
    if (AParams.OFDEnabled) {
        bool Ok = false;
        const int Port = edtOFDPort->text().trimmed().toInt(&Ok, 10);
        if (!Ok)
            throw Exception(QStringLiteral("Некорректный порт сервера ОФД \"") + edtOFDPort->text()
                            + QStringLiteral("\": введите целое число"));
        AParams.OFDPort = Port;
    }
    AParams.OFDName = edtOFDName->text();
    AParams.OFDUrl = edtOFDUrl->text();
    AParams.OFDINN = edtINNOFD->text();
    AParams.TaxOfficeURL = edtTaxOfficeURL->text();
}

void TfmOFDParams::WriteToRegister(const TRegParams &AParams)
{
    // In the order the registration writes the same fields.
    TDisconnectGuard Guard(Driver);
    WriteTableStr(18, 1, 10, AParams.OFDName);
    WriteTableStr(18, 1, 11, AParams.OFDUrl);
    WriteTableStr(18, 1, 12, AParams.OFDINN);
    WriteTableStr(18, 1, 13, AParams.TaxOfficeURL);
    if (AParams.OFDEnabled) {
        WriteTableStr(19, 1, 1, AParams.OFDServer);
        WriteTableInt(19, 1, 2, AParams.OFDPort);
    }
}

void TfmOFDParams::Next()
{
    CheckValues();
    // Stored only when the whole step succeeds: a bad port or a failed write keeps the record.
    TRegParams Params = Controller().RegParams;
    SaveToKKT(Params);
    if (Controller().IsOFDSettingMode)
        WriteToRegister(Params);
    Controller().RegParams = Params;
    Controller().NextPageClass = Controller().IsOFDSettingMode
                                     ? &TfmSelectNetType::staticMetaObject
                                     : &TfmUserParams::staticMetaObject;
}

void TfmOFDParams::btnOpenFileClick()
{
    const QString FileName =
        Dialogs().OpenFileName(QStringLiteral("Открыть шаблон"), TemplateFilter, QString(), QStringLiteral("xml"));
    if (FileName.isEmpty())
        return;
    TOFDTemplate Values;
    if (!LoadOFDTemplate(FileName, Values))
        return;
    edtOFDServer->setText(Values.OFDServer);
    edtOFDPort->setText(Values.OFDPort);
    edtOFDName->setText(Values.OFDName);
    edtOFDUrl->setText(Values.OFDUrl);
    edtINNOFD->setText(Values.INNOFD);
    edtTaxOfficeURL->setText(Values.TaxOfficeURL);
}

void TfmOFDParams::btnSaveFileClick()
{
    const QString FileName = Dialogs().SaveFileName(QStringLiteral("Сохранить шаблон"), TemplateFilter,
                                                    QString(), QStringLiteral("xml"));
    if (FileName.isEmpty())
        return;
    TOFDTemplate Values;
    Values.OFDServer = edtOFDServer->text();
    Values.OFDPort = edtOFDPort->text();
    Values.OFDName = edtOFDName->text();
    Values.OFDUrl = edtOFDUrl->text();
    Values.INNOFD = edtINNOFD->text();
    Values.TaxOfficeURL = edtTaxOfficeURL->text();
    SaveOFDTemplate(FileName, Values);
}
