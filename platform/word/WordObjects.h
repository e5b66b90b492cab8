// The objects of the Word substitute's object model: Application, Documents, Document,
// Selection and Find, each answering its members by Word's DISPIDs.
#pragma once

#include "platform/word/WordDispatch.h"
#include "platform/word/WordInstance.h"

namespace platform::word
{
// A new Application object (one reference) for a new instance.
IDispatch* NewApplication(std::shared_ptr<Instance> instance);
} // namespace platform::word
