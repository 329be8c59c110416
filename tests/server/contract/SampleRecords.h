// Records of AppServerLibrary with every field set away from its default, for contract tests.
#pragma once

#include "src/server/contract/AppServerLibrary_Intf.h"

namespace kavex::contract_test {

DTLoginInfo SampleLoginInfo();
DTCase SampleCase();
DTContact SampleContact();
DTFee SampleFee();
DTJournal SampleJournal();
DTGenericCode SampleGenericCode();
DTCaseTask SampleCaseTask();
DTValidatedClientCaseCode SampleValidatedClientCaseCode();
DTSystemSettings SampleSystemSettings();
DTWorldoxMapping SampleWorldoxMapping();
DTWorldoxMapping SecondWorldoxMapping();
DTWorldoxProfile SampleWorldoxProfile();

}  // namespace kavex::contract_test
