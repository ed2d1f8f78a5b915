#include "TextKeys.h"
#include "TransferShared.h"

// What the settings program shows of an import: texts with their hidden characters made plain, and the
// message of each result.
namespace transfer {

namespace {

bool IsHiddenControl(wchar_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Calls `hidden(at, length)` for each hidden character or lone surrogate of `text`.
template <typename Visit>
void ForEachHiddenCharacter(const std::wstring& text, Visit hidden) {
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (IS_HIGH_SURROGATE(c) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1])) {
            ++i;  // a whole pair
        } else if (IsHiddenControl(c) || IS_HIGH_SURROGATE(c) || IS_LOW_SURROGATE(c)) {
            hidden(i);
        }
    }
}

}  // namespace

bool HasHiddenCharacter(const std::wstring& text) {
    bool found = false;
    ForEachHiddenCharacter(text, [&](size_t) { found = true; });
    return found;
}

std::wstring ShownPlainly(const std::wstring& text) {
    std::wstring shown = text;
    ForEachHiddenCharacter(text, [&](size_t at) { shown[at] = 0xFFFD; });
    return shown;
}

const wchar_t* MessageKey(Result result) {
    switch (result) {
    case Result::Done: return nullptr;
    case Result::Usage: return textkey::kMsgTransferUsage;
    case Result::FileNotFound: return textkey::kMsgTransferFileNotFound;
    case Result::FileEmpty: return textkey::kMsgTransferFileEmpty;
    case Result::FileTooLarge: return textkey::kMsgTransferFileTooLarge;
    case Result::NotRegistryScript: return textkey::kMsgTransferNotRegistryScript;
    case Result::Malformed: return textkey::kMsgTransferMalformed;
    case Result::OtherKey: return textkey::kMsgTransferOtherKey;
    case Result::UnknownValue: return textkey::kMsgTransferUnknownValue;
    case Result::WrongType: return textkey::kMsgTransferWrongType;
    case Result::BadValue: return textkey::kMsgTransferBadValue;
    case Result::EmbeddedNul: return textkey::kMsgTransferEmbeddedNul;
    case Result::DuplicateValue: return textkey::kMsgTransferDuplicateValue;
    case Result::NoSettings: return textkey::kMsgTransferNoSettings;
    case Result::ReadFailed: return textkey::kMsgTransferReadFailed;
    case Result::WriteFileFailed: return textkey::kMsgTransferWriteFileFailed;
    case Result::RegistryWriteFailed: return textkey::kMsgTransferRegistryWriteFailed;
    case Result::RestoreFailed: return textkey::kMsgTransferRestoreFailed;
    case Result::SettingsOpen: return textkey::kMsgTransferSettingsOpen;
    case Result::BadKeyCombination: return textkey::kMsgTransferBadKeyCombination;
    case Result::TooManyPrograms: return textkey::kMsgTransferTooManyPrograms;
    case Result::TooManyStoredPrograms: return textkey::kMsgTransferTooManyStoredPrograms;
    }
    return nullptr;
}

}  // namespace transfer
