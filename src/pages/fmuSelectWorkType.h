#pragma once

#include "pages/ChoicePage.h"
#include "registration/FNLife.h"

#include <optional>

class QLabel;

// The start of every run: what to do with the connected register.
class TfmSelectWorkType : public TChoicePage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectWorkType(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

protected:
    // The register's line above the list and the storage's line under it, from the list's
    // left edge.
    void PlaceControls() override;

private:
    // The storage's line under the choices; red when the storage needs attention.
    void ShowFNLife();
    // The "Внимание" box before a re-registration on a storage whose validity ends soon.
    static void WarnValidityEnding(const TFNLifeInfo &AInfo);

    QLabel *lblDevice = nullptr;
    QLabel *lblFN = nullptr;
    // The storage as the last show read it; none when it could not be read.
    std::optional<TFNLifeInfo> FFNLife;
};
