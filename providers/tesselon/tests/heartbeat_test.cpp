// The worker's heartbeat step: event 100 of the array sender, only while
// indications and heartbeats are both on, with the indication's running
// number in its summary and no trap.
#include "alerts_host.h"

#include "TesselonHeartbeat.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using alerttest::AlertHost;

TEST(TesselonHeartbeat, SentOnlyWhenIndicationsAndHeartbeatsAreOn)
{
    AlertHost h;
    struct Flags {
        bool indications, heartbeats;
    } const off[] = {{false, false}, {false, true}, {true, false}};
    for (Flags const &f : off)
        NRX::tesselon::sendHeartbeat(h.logger, f.indications, f.heartbeats, h.ctx());
    EXPECT_TRUE(h.delivered().empty());
    EXPECT_TRUE(h.log().empty());

    NRX::tesselon::sendHeartbeat(h.logger, true, true, h.ctx());
    NRX::tesselon::sendHeartbeat(h.logger, true, true, h.ctx());
    auto d = h.delivered();
    ASSERT_EQ(d.size(), 2u);
    std::vector<int> numbers;
    for (auto const &one : d) {
        EXPECT_EQ(one.nameSpace, "root/qvq");
        EXPECT_EQ(one.className, "NRX_TesselonIndication");
        EXPECT_EQ(one.at("EventID"), "string 100");
        EXPECT_EQ(one.at("PerceivedSeverity"), "uint16 2");
        EXPECT_EQ(one.at("EventCategory"), "uint32 1");
        std::string const summary = one.at("Summary");
        std::string const head = "string Tesselon Heart Beat indication Id:";
        ASSERT_EQ(summary.rfind(head, 0), 0u) << summary;
        std::string const number = summary.substr(head.size());
        EXPECT_EQ(one.at("IndicationIdentifier"), "string NRX:NRX_TesselonIndication:" + number);
        numbers.push_back(std::stoi(number));
        // No alerting element, no hardware, no variables, no trap.
        EXPECT_EQ(one.at("AlertingManagedElement"), "string ");
        EXPECT_EQ(one.at("AlertingElementFormat"), "uint16 0");
        for (char const *name : {"HWFirmwareVersion", "HWLogicalLocation", "HWManufacturer",
                                 "HWSerialNumber", "DeviceModel", "VariableNames",
                                 "VariableTypes", "VariableValues", "TrapID"})
            EXPECT_FALSE(one.has(name)) << name;
        ASSERT_EQ(one.oids.size(), 10u);
        EXPECT_EQ(one.oids[0], "-1");
        EXPECT_EQ(std::count(one.oids.begin(), one.oids.end(), "NULL"), 9);
    }
    EXPECT_EQ(numbers[1], numbers[0] + 1);
    EXPECT_TRUE(h.traps().empty());

    // The worker's logger says it is sending; the sender logs under its own source.
    auto worker = h.messages("NRXTesselon");
    EXPECT_EQ(worker, (std::vector<std::string>{"Send heartbeat indication",
                                                 "Send heartbeat indication"}));
    auto sender = h.messages(alerttest::senderSource("NRX_TesselonIndication"));
    EXPECT_EQ(std::count(sender.begin(), sender.end(), "Send Tesselon indication: 100"), 2);
    EXPECT_EQ(std::count(sender.begin(), sender.end(), "dxtor"), 2);
}

}  // namespace
