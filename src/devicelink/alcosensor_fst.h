#pragma once
// The AlcoSensor FST: read and write, 57600 baud, the "Running\n" / "U\n" handshake
// before each memory download, the FST download grammar.

#include "devicelink/alcosensor.h"

namespace vorpanel {

class TAlcosensorFST : public TAlcosensor {
public:
    // Item: the parser's record, valid only during the call.
    using TItemEvent = std::function<void(TAlcosensor* Sender, TASFSTData* Item)>;

    explicit TAlcosensorFST(Dispatcher& dispatcher, PortResolver resolver = {});
    ~TAlcosensorFST() override = default;

    TItemEvent OnItem;
    TErrorEvent OnError;

protected:
    void _OnError(TAlcosensor* Sender, const std::string& Error, int ErrorCode,
                  int ErrorCodeExt) override;
    void _OnItem(TAlcosensor* Sender, TData* Item) override;
};

} // namespace vorpanel
