#include "pages/PageList.h"

#include "pages/fmuCheckEthernet.h"
#include "pages/fmuCheckRNDIS.h"
#include "pages/fmuCheckStatusBeforeCloseFN.h"
#include "pages/fmuCloseFN.h"
#include "pages/fmuConnectDevice.h"
#include "pages/fmuEnterSerial.h"
#include "pages/fmuEthernetParams.h"
#include "pages/fmuFFD.h"
#include "pages/fmuFinalMessage.h"
#include "pages/fmuFiscalizationBefore.h"
#include "pages/fmuFiscalizationInfo.h"
#include "pages/fmuINN.h"
#include "pages/fmuKKTParamsQ9.h"
#include "pages/fmuOFDExchangeState.h"
#include "pages/fmuOFDParams.h"
#include "pages/fmuOpenRegParamsQ9.h"
#include "pages/fmuRNDISParams.h"
#include "pages/fmuSearchDevice.h"
#include "pages/fmuSelectClientType.h"
#include "pages/fmuSelectNetType.h"
#include "pages/fmuSelectPortType.h"
#include "pages/fmuSelectWorkType.h"
#include "pages/fmuTCPParams.h"
#include "pages/fmuUserParams.h"
#include "pages/fmuWiFiParams.h"
#include "pages/fmuWorkMode.h"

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
