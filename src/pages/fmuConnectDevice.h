#pragma once

#include "core/ParamPage.h"

class QLabel;

// The first page: asks for the register to be connected and makes sure the driver is installed
// and new enough.
class TfmConnectDevice : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmConnectDevice(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

    // The oldest driver the wizard works with.
    static constexpr int MinMajor = 4;
    static constexpr int MinMinor = 13;
    static constexpr int MinRelease = 0;
    static constexpr int MinBuild = 594;
    static QString MinVersionText();

    // 0 when both versions are equal, -1 when the first is lower, 1 when it is higher; the parts
    // compare as unsigned numbers, the first differing part decides.
    static int CompareVersions(int A1, int A2, int A3, int A4, int B1, int B2, int B3, int B4);

private:
    enum class TDriverState
    {
        Missing,
        TooOld,
        Ok
    };
    // Creates the driver when needed and compares its version with the minimum.
    static TDriverState CheckDriver();

    QLabel *lblInstruction = nullptr;
    QLabel *lblInfo = nullptr;
};
