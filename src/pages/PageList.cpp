#include "pages/PageList.h"

#include "pages/fmuConnectDevice.h"
#include "pages/fmuSearchDevice.h"
#include "pages/fmuSelectWorkType.h"
#include "pages/fmuSelectClientType.h"
#include "pages/fmuEnterSerial.h"
#include "pages/fmuOFDParams.h"
#include "pages/fmuUserParams.h"
#include "pages/fmuWorkMode.h"
#include "pages/fmuINN.h"
#include "pages/fmuFiscalizationBefore.h"
#include "pages/fmuFiscalizationInfo.h"
#include "pages/fmuSelectNetType.h"
#include "pages/fmuEthernetParams.h"
#include "pages/fmuRNDISParams.h"
#include "pages/fmuWiFiParams.h"
#include "pages/fmuCheckRNDIS.h"
#include "pages/fmuOFDExchangeState.h"
#include "pages/fmuFinalMessage.h"
#include "pages/fmuSelectPortType.h"
#include "pages/fmuTCPParams.h"
#include "pages/fmuCheckEthernet.h"
#include "pages/fmuFFD.h"
#include "pages/fmuCloseFN.h"
#include "pages/fmuKKTParamsQ9.h"
#include "pages/fmuOpenRegParamsQ9.h"
#include "pages/fmuCheckStatusBeforeCloseFN.h"

QList<TParamPageClass> WizardPageClasses()
{
    return {
        &TfmConnectDevice::staticMetaObject,
        &TfmSearchDevice::staticMetaObject,
        &TfmSelectWorkType::staticMetaObject,
        &TfmSelectClientType::staticMetaObject,
        &TfmEnterSerial::staticMetaObject,
        &TfmOFDParams::staticMetaObject,
        &TfmUserParams::staticMetaObject,
        &TfmWorkMode::staticMetaObject,
        &TfmINN::staticMetaObject,
        &TfmFiscalizationBefore::staticMetaObject,
        &TfmFiscalizationInfo::staticMetaObject,
        &TfmSelectNetType::staticMetaObject,
        &TfmEthernetParams::staticMetaObject,
        &TfmRNDISParams::staticMetaObject,
        &TfmWiFiParams::staticMetaObject,
        &TfmCheckRNDIS::staticMetaObject,
        &TfmOFDExchangeState::staticMetaObject,
        &TfmFinalMessage::staticMetaObject,
        &TfmSelectPortType::staticMetaObject,
        &TfmTCPParams::staticMetaObject,
        &TfmCheckEthernet::staticMetaObject,
        &TfmFFD::staticMetaObject,
        &TfmCloseFN::staticMetaObject,
        &TfmKKTParamsQ9::staticMetaObject,
        &TfmOpenRegParamsQ9::staticMetaObject,
        &TfmCheckStatusBeforeCloseFN::staticMetaObject,
    };
}
