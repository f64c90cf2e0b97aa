#pragma once
// The AlcoSensor IV: read only, 9600 baud, no handshake, the IV printout grammar.

#include "devicelink/alcosensor_component.h"

namespace vorpanel {

class TAlcosensorIV : public AlcosensorComponent<TASIVData, &TData::Iv> {
public:
    explicit TAlcosensorIV(Dispatcher& dispatcher, PortResolver resolver = {})
        : AlcosensorComponent(dispatcher, std::move(resolver)) {}
};

} // namespace vorpanel
