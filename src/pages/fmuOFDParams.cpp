#include "pages/fmuOFDParams.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "core/Dialogs.h"
#include "files/OFDTemplate.h"
#include "pages/PageForm.h"
#include "pages/PageUtils.h"
#include "pages/fmuSelectNetType.h"
#include "pages/fmuUserParams.h"
#include "registration/RegCodes.h"
#include "registration/RegProcedure.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

TfmOFDParams::TfmOFDParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmOFDParams"));
    setWindowTitle(QStringLiteral("Настройки ОФД"));

    TPageForm Form(this);
    Form.AddHint(QStringLiteral("Введите нужные настройки и нажмите  \"Далее\""));
    edtOFDServer = Form.AddEdit("edtOFDServer", QStringLiteral("Сервер ОФД (URL):"));
    edtOFDPort = Form.AddEdit("edtOFDPort", QStringLiteral("Порт сервера ОФД:"));
    edtOFDName = Form.AddEdit("edtOFDName", QStringLiteral("Имя ОФД:"));
    edtOFDUrl = Form.AddEdit("edtOFDUrl", QStringLiteral("URL ОФД:"));
    edtINNOFD = Form.AddEdit("edtINNOFD", QStringLiteral("ИНН ОФД:"));
    edtTaxOfficeURL = Form.AddEdit("edtTaxOfficeURL", QStringLiteral("URL налог. органа:"));

    auto *Buttons = new QHBoxLayout();
    Buttons->addStretch(1);
    btnOpenFile =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Открыть шаблон..."), this);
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
    Form.AddLayout(Buttons);

    ConnectHandler(btnOpenFile, &QPushButton::clicked, this, &TfmOFDParams::btnOpenFileClick);
    ConnectHandler(btnSaveFile, &QPushButton::clicked, this, &TfmOFDParams::btnSaveFileClick);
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
        Server = StoredOr(P.OFDServer, [] { return ReadField(DeviceField::OFDServer); });
        Port = QString::number(P.OFDPort != 0 ? P.OFDPort : ReadField(DeviceField::OFDPort));
    }
    const QString Name = StoredOr(P.OFDName, [] { return ReadField(DeviceField::OFDName); });
    const QString Url = StoredOr(P.OFDUrl, [] { return ReadField(DeviceField::OFDUrl); });
    const QString INN = StoredOr(P.OFDINN, [] { return ReadField(DeviceField::OFDINN); });
    const QString TaxOfficeURL = StoredOr(P.TaxOfficeURL, [] { return ReadField(DeviceField::TaxOfficeURL); });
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
    // The register refuses a registration with any other ИНН ОФД, after the settings are written.
    CheckOrganisationINN(QStringLiteral("ИНН ОФД"), TrimText(edtINNOFD->text()));
    CheckStorableEdit(edtOFDServer, QStringLiteral("Сервер ОФД"), DeviceField::OFDServer);
    CheckStorableEdit(edtOFDName, QStringLiteral("Имя ОФД"), DeviceField::OFDName);
    CheckStorableEdit(edtOFDUrl, QStringLiteral("URL ОФД"), DeviceField::OFDUrl);
    CheckStorableEdit(edtINNOFD, QStringLiteral("ИНН ОФД"), DeviceField::OFDINN);
    CheckStorableEdit(edtTaxOfficeURL, QStringLiteral("URL налог. органа"), DeviceField::TaxOfficeURL);
}

void TfmOFDParams::SaveToKKT(TRegParams &AParams) const
{
    AParams.OFDServer = edtOFDServer->text();
    if (AParams.OFDEnabled) {
        AParams.OFDPort = OFDPortFromText(edtOFDPort->text());
    }
    AParams.OFDName = edtOFDName->text();
    AParams.OFDUrl = edtOFDUrl->text();
    AParams.OFDINN = edtINNOFD->text();
    AParams.TaxOfficeURL = edtTaxOfficeURL->text();
}

void TfmOFDParams::WriteToRegister(const TRegParams &AParams)
{
    TDisconnectGuard Guard(Driver);
    WriteOFDSettings(AParams);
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
    Controller().NextPageClass =
        Controller().IsOFDSettingMode ? &TfmSelectNetType::staticMetaObject : &TfmUserParams::staticMetaObject;
}

void TfmOFDParams::btnOpenFileClick()
{
    const QString FileName = ChooseFileToOpen(QStringLiteral("Открыть шаблон"), XmlFileKind);
    if (FileName.isEmpty())
        return;
    TOFDTemplate Values;
    if (!LoadOFDTemplate(FileName, Values))
        throw Exception(QStringLiteral("Файл \"") + FileName
                        + QStringLiteral("\" не является шаблоном настроек ОФД: в нем нет элемента OFDParams"));
    edtOFDServer->setText(Values.OFDServer);
    edtOFDPort->setText(Values.OFDPort);
    edtOFDName->setText(Values.OFDName);
    edtOFDUrl->setText(Values.OFDUrl);
    edtINNOFD->setText(Values.INNOFD);
    edtTaxOfficeURL->setText(Values.TaxOfficeURL);
}

void TfmOFDParams::btnSaveFileClick()
{
    const QString FileName = ChooseFileToSave(QStringLiteral("Сохранить шаблон"), XmlFileKind, QString());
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
