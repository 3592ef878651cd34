#include "pages/fmuEnterSerial.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/PageForm.h"
#include "pages/PageUtils.h"
#include "pages/fmuKKTParamsQ9.h"
#include "pages/fmuSelectClientType.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
bool IsBlank(QChar AChar)
{
    return AChar.unicode() <= 32;
}
} // namespace

TfmEnterSerial::TfmEnterSerial(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmEnterSerial"));
    setWindowTitle(QStringLiteral("Введите заводской номер"));

    TPageForm Form(this, 300);
    edtSerial = Form.AddEdit("edtSerial", QStringLiteral("Заводской номер:"), 20);
    edtSerial->setFont(BoldArial(16));
    edtSerial->setMinimumHeight(32);
    edtSerial->installEventFilter(this);
    lblSerial = Form.LastLabel();
    lblSerial->setObjectName(QStringLiteral("lblSerial"));
    lblSerial->setFont(BoldArial(16));

    lblSerialEntered = Form.AddNote("lblSerialEntered", QStringLiteral("Внимание! Заводской номер уже введен."));
    lblSerialEntered->setFont(BoldArial(16));
    SetTextColor(lblSerialEntered, Qt::red);
    lblSerialEntered->hide();
}

void TfmEnterSerial::FormShow()
{
    if (IsSerialEntered()) {
        lblSerialEntered->show();
        SetEditEnabled(edtSerial, false);
    } else {
        lblSerialEntered->hide();
        SetEditEnabled(edtSerial, true);
        edtSerial->setFocus();
    }
}

void TfmEnterSerial::Next()
{
    if (!IsSerialEntered())
        WriteSerial();
    Controller().NextPageClass =
        Controller().Q9Mode ? &TfmKKTParamsQ9::staticMetaObject : &TfmSelectClientType::staticMetaObject;
}

bool TfmEnterSerial::IsSerialEntered()
{
    TDisconnectGuard Guard(Driver);
    CheckDriverResult(Driver->ReadSerialNumber());
    return !IsZeroSerial(Driver->SerialNumber());
}

void TfmEnterSerial::WriteSerial()
{
    if (edtSerial->text().isEmpty())
        return;
    const QString Number = ExtractSerial(edtSerial->text());
    TDisconnectGuard Guard(Driver);
    CheckDriverResult(Driver->ReadSerialNumber());
    const QString Current = Driver->SerialNumber();
    if (IsZeroSerial(Current)) {
        Driver->SetSerialNumber(Number);
        CheckDriverResult(Driver->SetSerialNumber());
        ShowMessageBox(QStringLiteral("Заводской номер успешно введен!\r\nПерезагрузите устройство"));
    } else {
        Dialogs().ShowError(QStringLiteral("Заводской номер уже введен!\r\n") + Current, QStringLiteral("Внимание"));
    }
}

QStringList TfmEnterSerial::SplitFields(const QString &AText)
{
    constexpr QChar Delimiter = u';';
    constexpr QChar Quote = u'"';
    QStringList Fields;
    const qsizetype Size = AText.size();
    qsizetype P = 0;
    while (P < Size && IsBlank(AText.at(P)))
        ++P;
    while (P < Size) {
        QString Field;
        if (AText.at(P) == Quote) {
            ++P;
            while (P < Size) {
                if (AText.at(P) == Quote) {
                    if (P + 1 < Size && AText.at(P + 1) == Quote) {
                        Field += Quote;
                        P += 2;
                        continue;
                    }
                    ++P; // the closing quote
                    break;
                }
                Field += AText.at(P++);
            }
        } else {
            const qsizetype Begin = P;
            while (P < Size && !IsBlank(AText.at(P)) && AText.at(P) != Delimiter)
                ++P;
            Field = AText.mid(Begin, P - Begin);
        }
        Fields.append(Field);
        while (P < Size && IsBlank(AText.at(P)))
            ++P;
        if (P < Size && AText.at(P) == Delimiter) {
            if (P + 1 == Size)
                Fields.append(QString());
            ++P;
            while (P < Size && IsBlank(AText.at(P)))
                ++P;
        }
    }
    return Fields;
}

QString TfmEnterSerial::ExtractSerial(const QString &AText)
{
    const QStringList Fields = SplitFields(AText);
    return Fields.size() >= 3 ? Fields.at(2) : AText;
}

bool TfmEnterSerial::IsZeroSerial(const QString &ASerial)
{
    for (QChar C : ASerial)
        if (C != u'0')
            return false;
    return true;
}

bool TfmEnterSerial::IsSerialKeyAllowed(QChar AChar)
{
    // The key list of the field lets through digits, "-", ";" and letters, but the field is a
    // numeric one as well, so of the typed characters only digits remain. Pasted text is not
    // filtered: a scanner's "a;b;serial" line may be pasted whole.
    return AChar >= u'0' && AChar <= u'9';
}

bool TfmEnterSerial::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == edtSerial && AEvent->type() == QEvent::KeyPress) {
        auto *Key = static_cast<QKeyEvent *>(AEvent);
        // Only typed characters are filtered: editing keys, shortcuts (paste) and Enter pass.
        const QString Text = Key->text();
        const bool Shortcut = Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!Shortcut && Text.size() == 1 && Text.at(0).unicode() >= 32 && Text.at(0).unicode() != 127
            && !IsSerialKeyAllowed(Text.at(0)))
            return true;
    }
    return TParamPage::eventFilter(AWatched, AEvent);
}
