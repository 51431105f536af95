// One row of the alert text database: the texts and numbers an alert
// indication of one event is built from.
#pragma once

#include <string>

namespace NRX {

// A plain value: every column is copied on construction and assignment.
struct IndDBRec {
    // The empty target of a lookup. The numbers are zeroed although no
    // caller reads them before a lookup has filled the row.
    IndDBRec();
    IndDBRec(std::string const& className, int eventId, std::string const& providerName,
             std::string const& eventIdText, int perceivedSeverity, std::string const& description,
             std::string const& summary, unsigned int eventCategory, unsigned int eventSubCategory,
             std::string const& otherEventCategory, unsigned short alertType,
             std::string const& reservedText1, std::string const& reservedText2,
             unsigned short probableCause, std::string const& probableCauseDescription,
             std::string const& recommendedActions);
    IndDBRec(IndDBRec const&) = default;
    IndDBRec& operator=(IndDBRec const&) = default;
    IndDBRec(IndDBRec&&) noexcept = default;
    IndDBRec& operator=(IndDBRec&&) noexcept = default;
    ~IndDBRec() = default;

    std::string getProviderName() const { return providerName; }
    std::string getEventIdText() const { return eventIdText; }
    int getPerceivedSeverity() const { return perceivedSeverity; }
    std::string getDescription() const { return description; }
    std::string getSummary() const { return summary; }
    unsigned int getEventCategory() const { return eventCategory; }
    unsigned short getAlertType() const { return alertType; }
    unsigned short getProbableCause() const { return probableCause; }
    std::string getProbableCauseDescription() const { return probableCauseDescription; }
    std::string getRecommendedActions() const { return recommendedActions; }

    std::string className;
    int eventId;
    std::string providerName;
    std::string eventIdText;
    int perceivedSeverity;
    std::string description;
    std::string summary;
    unsigned int eventCategory;
    unsigned int eventSubCategory;
    std::string otherEventCategory;
    unsigned short alertType;
    std::string reservedText1;
    std::string reservedText2;
    unsigned short probableCause;
    std::string probableCauseDescription;
    std::string recommendedActions;
};

}  // namespace NRX
