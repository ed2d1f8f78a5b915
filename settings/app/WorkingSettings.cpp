#include "WorkingSettings.h"

namespace settings {

bool CWorkingSettings::Load(CButtonStore& store, const wchar_t* programsKey) {
    store.LoadButtonConfigs(m_records);
    m_soundMode = 0;
    store.ReadButtonDword(kSoundModeValue, m_soundMode);
    for (bool& changed : m_folderChanged) {
        changed = false;
    }
    m_programsRead = m_programs.Load(store, programsKey);
    return m_programsRead;
}

CWorkingSettings CWorkingSettings::WithImport(const transfer::Snapshot& snapshot) const {
    CWorkingSettings imported = *this;
    transfer::ToRecords(snapshot, imported.m_records, imported.m_soundMode);
    imported.m_programs.Merge(snapshot.programs);
    for (int index = 0; index < kButtonCount; ++index) {
        if (snapshot.present[transfer::ValueIndex(index + 1, ButtonValue::CurrentDir)]) {
            imported.m_folderChanged[index] = true;
        }
    }
    return imported;
}

void CWorkingSettings::ToSnapshot(transfer::Snapshot& out) const {
    transfer::FromRecords(m_records, SoundOn() ? 1 : 0, out);
}

transfer::Result CWorkingSettings::Save(CButtonStore& store, const wchar_t* programsKey) {
    unsigned folderButtons = 0;
    for (int index = 0; index < kButtonCount; ++index) {
        folderButtons |= m_folderChanged[index] ? 1u << index : 0u;
    }
    transfer::Snapshot general;
    transfer::FromSavedRecords(m_records, SoundOn() ? 1 : 0, folderButtons, general);
    return m_programs.Save(store, programsKey, general);
}

}  // namespace settings
