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
    for (const TOFDFieldInfo &Field : OFDFieldTable)
        FEdits[size_t(Field.Field)] = Form.AddEdit(Field.EditName, Field.Label.toString());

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
    for (const TOFDFieldInfo &Field : OFDFieldTable)
        if (Field.ServerLink)
            SetEditEnabled(Edit(Field.Field), OFDEnabled);
    ReadFromKKT();
}

void TfmOFDParams::ReadFromKKT()
{
    TDisconnectGuard Guard(Driver);
    const TRegParams &P = Controller().RegParams;
    // Everything is read before an edit changes, so a failed read leaves the page as it was;
    // the server and port only with the exchange with the ОФД on.
    std::array<QString, OFDFieldTable.size()> Texts;
    for (const TOFDFieldInfo &Field : OFDFieldTable) {
        QString &Text = Texts[size_t(Field.Field)];
        if (Field.ServerLink && !P.OFDEnabled)
            Text = Edit(Field.Field)->text();
        else if (const auto *Cell = std::get_if<TStrField>(&Field.Cell))
            Text = StoredOr(P.*Field.Text, [Cell] { return ReadField(*Cell); });
        else
            Text = QString::number(P.OFDPort != 0 ? P.OFDPort : ReadField(std::get<TIntField>(Field.Cell)));
    }
    for (const TOFDFieldInfo &Field : OFDFieldTable)
        Edit(Field.Field)->setText(Texts[size_t(Field.Field)]);
}

void TfmOFDParams::CheckValues() const
{
    const bool OFDEnabled = Controller().RegParams.OFDEnabled;
    for (const TOFDFieldInfo &Field : OFDFieldTable)
        if (!Field.ServerLink || OFDEnabled)
            RequireValue(Edit(Field.Field), Field.Title.toString());
    // The register refuses a registration with any other ИНН ОФД, after the settings are written.
    CheckOrganisationINN(OFDFieldInfo(TOFDField::INN).Title.toString(), TrimText(Edit(TOFDField::INN)->text()));
    // The port is a number; every text goes into the register's field of its length and the files.
    for (const TOFDFieldInfo &Field : OFDFieldTable)
        if (const auto *Cell = std::get_if<TStrField>(&Field.Cell))
            CheckStorableEdit(Edit(Field.Field), Field.Title.toString(), *Cell);
}

void TfmOFDParams::SaveToKKT(TRegParams &AParams) const
{
    for (const TOFDFieldInfo &Field : OFDFieldTable)
        if (Field.Text)
            AParams.*Field.Text = Edit(Field.Field)->text();
        else if (AParams.OFDEnabled)
            AParams.OFDPort = OFDPortFromText(Edit(Field.Field)->text());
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
    for (const TOFDFieldInfo &Field : OFDFieldTable)
        Edit(Field.Field)->setText(Values.Text(Field.Field));
}

void TfmOFDParams::btnSaveFileClick()
{
    const QString FileName = ChooseFileToSave(QStringLiteral("Сохранить шаблон"), XmlFileKind, QString());
    if (FileName.isEmpty())
        return;
    TOFDTemplate Values;
    for (const TOFDFieldInfo &Field : OFDFieldTable)
        Values.Text(Field.Field) = Edit(Field.Field)->text();
    SaveOFDTemplate(FileName, Values);
}
