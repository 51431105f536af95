/*
 * Gives an alert row its two ways of coming into being: an empty target for a lookup to overwrite,
 * and a full row taken column by column from the arguments.
 */
#include "IndDBRec.h"

namespace NRX {

// The string columns not listed here start empty by their own default constructor. The numbers
// have none, so one left out of this list would hold an indeterminate value.
IndDBRec::IndDBRec()
    : className("NONE"),
      eventId(0),
      perceivedSeverity(0),
      eventCategory(0),
      eventSubCategory(0),
      alertType(0),
      probableCause(0) {}

// Parameters share the members' names, so a pair such as className(className) sets the member from
// the argument.
IndDBRec::IndDBRec(std::string const& className, int eventId, std::string const& providerName,
                   std::string const& eventIdText, int perceivedSeverity,
                   std::string const& description, std::string const& summary,
                   unsigned int eventCategory, unsigned int eventSubCategory,
                   std::string const& otherEventCategory, unsigned short alertType,
                   std::string const& reservedText1, std::string const& reservedText2,
                   unsigned short probableCause, std::string const& probableCauseDescription,
                   std::string const& recommendedActions)
    : className(className),
      eventId(eventId),
      providerName(providerName),
      eventIdText(eventIdText),
      perceivedSeverity(perceivedSeverity),
      description(description),
      summary(summary),
      eventCategory(eventCategory),
      eventSubCategory(eventSubCategory),
      otherEventCategory(otherEventCategory),
      alertType(alertType),
      reservedText1(reservedText1),
      reservedText2(reservedText2),
      probableCause(probableCause),
      probableCauseDescription(probableCauseDescription),
      recommendedActions(recommendedActions) {}

}  // namespace NRX
