// The whole Outlook object model of the stand-in, for code that uses most of it.
#pragma once

#include "platform/outlook/Application.h"
#include "platform/outlook/Inspector.h"
#include "platform/outlook/OleError.h"
#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/outlook/PropertyAccessor.h"
#include "platform/outlook/Recipients.h"
#include "platform/outlook/SchemaName.h"
#include "platform/outlook/UserProperties.h"
#include "platform/outlook/Variant.h"
