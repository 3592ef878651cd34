#pragma once
// The wizard controller: everything that outlives a single page, and the navigation requests
// that pages make of the main window.

#include "registration/RegParams.h"

#include <QString>

class TParamPage;
struct QMetaObject;

// A page class reference: the page's meta-object ("this class or one derived from it" is
// QMetaObject::inherits).
using TParamPageClass = const QMetaObject *;

// What the controller asks of the main window.
class IWizardHost
{
public:
    virtual ~IWizardHost() = default;
    virtual void EnableNext(bool AEnable) = 0;
    virtual void EnablePrev(bool AEnable) = 0;
    virtual void EnableHome(bool AEnable) = 0;
    virtual void EnableSettings(bool AEnable) = 0;
    // The keyboard focus to "Далее >" (while it is enabled), so that Enter goes on.
    virtual void FocusNext() = 0;
    virtual void Next() = 0;
    virtual void Prev() = 0;
    virtual void Home() = 0;
};

class TController
{
public:
    TParamPageClass PrevPageClass = nullptr; // declared; no operation uses it
    TParamPageClass NextPageClass = nullptr;
    TParamPage *CurrentPage = nullptr;
    bool IsOFDSettingMode = false;
    QString SerialNumber; // declared; no operation uses it
    QString IP;
    bool DHCP = false;
    int TCPPort = 0;
    QString KKTName;
    QString KKTSN;
    bool Yur = false;
    bool IsRNDIS = false;
    int NetType = 0;
    bool IsComConnection = false;
    TRegParams RegParams;
    bool Q9Mode = false;

    // Navigation; each does nothing while no main window is attached.
    void Next();
    void Prev();
    void Home();
    void EnableNext(bool AEnable);
    void EnablePrev(bool AEnable);
    void EnableHome(bool AEnable);
    void EnableSettings(bool AEnable);
    void FocusNext();

    void ClearRegParams();

    // The main window attaches itself for its lifetime.
    void SetHost(IWizardHost *AHost) { FHost = AHost; }
    IWizardHost *Host() const { return FHost; }

private:
    IWizardHost *FHost = nullptr;
};

// The single controller, created on first use.
TController &Controller();

// Brings the controller back to its zero state (same object), keeping the attached main window.
// For tests, which run many wizards in one process.
void ResetController();
