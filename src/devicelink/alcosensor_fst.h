#pragma once
// The AlcoSensor FST: read and write, 57600 baud, the "Running\n" / "U\n" handshake
// before each memory download, the FST download grammar.

#include "devicelink/alcosensor_component.h"

namespace vorpanel {

class TAlcosensorFST : public AlcosensorComponent<TASFSTData, &TData::Fst> {
public:
    explicit TAlcosensorFST(Dispatcher& dispatcher, PortResolver resolver = {})
        : AlcosensorComponent(dispatcher, std::move(resolver)) {
        instrumentKind_ = kInstrumentFst;
    }
};

} // namespace vorpanel
