#pragma once
// Pieces that several pages share.

#include "device/TextUtils.h"
#include "device/untDriver.h"

#include <QListWidget>

class QLabel;
class QLineEdit;
class QWidget;

// An edit enabled with the window colour, or disabled with the button-face colour.
void SetEditEnabled(QWidget *AEdit, bool AEnable);

// Lets only the digits 0-9 into an edit (typed or pasted).
void SetDigitsOnly(QLineEdit *AEdit);

// The whole number typed into a field; a text that is none fails with a message that names the
// field: Поле "Порт": "7a" не является целым числом.
int NumberFromText(const QString &AText, const QString &AFieldName);
// Refuses the text of an edit that the register or the report files cannot hold, naming the
// field (AName) and the character (CheckStorableText).
void CheckStorableEdit(const QLineEdit *AEdit, const QString &AName, bool ASecret = false);

// Bold Arial of the given pixel size.
QFont BoldArial(int APixelSize);

// The choice lists of the wizard: bold Arial 16 px, rows 30 px high, no border, the page's
// colour; a double click goes on as "Далее >" does.
class TChoiceList : public QListWidget
{
    Q_OBJECT
public:
    explicit TChoiceList(QWidget *AParent = nullptr);
    void SetItems(const QStringList &AItems);
    // Fits the height to the rows and centres the list horizontally in its parent.
    void CentreInParent(int ATop);
    // The row of the selected item, -1 when no item is selected (a current row that is not
    // selected counts as none).
    int SelectedIndex() const;
};
