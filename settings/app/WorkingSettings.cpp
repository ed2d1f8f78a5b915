#include "WorkingSettings.h"

namespace settings {

bool CWorkingSettings::Load(CButtonStore& store, const wchar_t* programsKey) {
    store.LoadButtonConfigs(m_records);
    m_soundMode = 0;
    store.ReadButtonDword(kSoundModeValue, m_soundMode);
    m_timings = store.LoadGestureTimings();
    m_folderChanged = 0;
    m_programsRead = m_programs.Load(store, programsKey);
    return m_programsRead;
}

CWorkingSettings CWorkingSettings::WithImport(const transfer::Snapshot& snapshot) const {
    CWorkingSettings imported = *this;
    transfer::ToRecords(snapshot, imported.m_records, imported.m_soundMode);
    imported.m_programs.Merge(snapshot.programs);
    for (int index = 0; index < kButtonCount; ++index) {
        if (snapshot.present[transfer::ValueIndex(index + 1, ButtonValue::CurrentDir)]) {
            imported.m_folderChanged |= GestureBit(index + 1, Gesture::Press);
        }
    }
    return imported;
}

void CWorkingSettings::ToSnapshot(transfer::Snapshot& out) const {
    transfer::FromRecords(m_records, SoundOn() ? 1 : 0, out);
}

transfer::Result CWorkingSettings::Save(CButtonStore& store, const wchar_t* programsKey) {
    // The press's bits are the buttons' (GestureBit).
    const unsigned folderButtons = m_folderChanged & ((1u << kButtonCount) - 1);
    transfer::Snapshot general;
    transfer::FromSavedRecords(m_records, SoundOn() ? 1 : 0, folderButtons, general);
    return m_programs.Save(store, programsKey, general);
}

}  // namespace settings
