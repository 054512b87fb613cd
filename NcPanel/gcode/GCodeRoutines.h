#pragma once
// The G-code generator as the palette calls it: by name on the object that the factory
// makes for the generator's class id, so any object answering those names serves.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "NcJobStore.h"
#include "Object.h"
#include "ProgramFileTypes.h"
#include "StoreAccess.h"
#include "Variant.h"

namespace ncpanel {

// The generator's [text, classes] answer; an empty text when it gave none.
using GCodeText = com::Variant;
// The plain text of such an answer.
std::string TextOf(const GCodeText& text);

// Finish: without `text` only the reset; with it, the program end. False when the
// generator refuses to close the program, with its reason in `error` (when given).
bool GeneratorFinish(const std::shared_ptr<com::Object>& generator, GCodeText* text,
                     std::string* error = nullptr);
// GetGCode of one operation with the generator's default flags. False when the generator
// fails, with its cause in `error` (when given).
bool GeneratorGetGCode(const std::shared_ptr<com::Object>& generator,
                       const jobstore::CAMBlockSetPtr& blockSet, GCodeText& text,
                       std::string* error = nullptr);

// Builds the operations that the text describes at `index` through the generator and
// enters their contours into the record. Only a plain success counts: any other status,
// also a positive one, and any thrown error give false, with the generator's error text or
// "Unknown error" when it gave none.
bool CreateBlockSetsFromGCode(const jobstore::CAMBlockSetPtr& blockSet, int32_t index,
                              const std::string& text, const UndoRecordPtr& record,
                              std::string& error);

// The file types Save G-Code to File offers: those of every program output.
using ncpostgen::ProgramFileExtension;
using ncpostgen::ProgramFileFilters;

// Every CR LF as LF.
std::string ToLf(std::string text);

}  // namespace ncpanel
