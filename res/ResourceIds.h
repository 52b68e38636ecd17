// SPDX-License-Identifier: GPL-3.0-or-later
// Ids of the program's resources and of the main window's controls.
#pragma once

namespace sylmor::res {

constexpr int IDD_ABOUTBOX = 100;
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDS_LOADSEQUENCE = 103;
constexpr int IDD_MAIN = 102;
constexpr int IDR_MAINFRAME = 128;
constexpr int IDD_RANGES = 129;
constexpr unsigned IDM_ABOUTBOX = 0x0010;      // system command of the About entry
constexpr unsigned IDM_LOADSEQUENCE = 0x0020;  // and of "Wczytaj sekwencję..."
constexpr int IDS_EXPORT = 104;
constexpr unsigned IDM_EXPORT = 0x0030;  // system command of the export entry

constexpr int kLanguagePolish = 0x0415;

// Main window, per generator: check box, sliders and edit boxes for
// frequency, difference and volume.
struct GeneratorIds {
    int enable;
    int freqSlider, diffSlider, volSlider;
    int freqEdit, diffEdit, volEdit;
};
constexpr GeneratorIds kGeneratorIds[8] = {
    {1004, 1000, 1012, 1013, 1059, 1060, 1061}, {1006, 1001, 1014, 1018, 1062, 1017, 1019},
    {1009, 1002, 1020, 1022, 1010, 1021, 1023}, {1011, 1024, 1026, 1028, 1025, 1027, 1029},
    {1030, 1031, 1033, 1035, 1032, 1034, 1036}, {1037, 1038, 1040, 1042, 1039, 1041, 1043},
    {1044, 1045, 1047, 1049, 1046, 1048, 1050}, {1051, 1052, 1054, 1056, 1053, 1055, 1057},
};
constexpr int IDC_STOP = 1005;
constexpr int IDC_DURATION = 1003;
constexpr int IDC_REMAINING = 1082;
constexpr int IDC_STATUS = 1008;
constexpr int IDC_LOAD = 1072;
constexpr int IDC_SAVE = 1073;
constexpr int IDC_SETTINGS = 1058;

// Range settings dialog, per generator: limit edits and the two side radios.
struct RangeIds {
    int freqFrom, freqTo, diffFrom, diffTo;
    int sidePlus, sideMinus;  // "L-/P+" and "L+/P-"
};
constexpr RangeIds kRangeIds[8] = {
    {1063, 1064, 1065, 1066, 1078, 1079}, {1004, 1017, 1018, 1008, 1080, 1081},
    {1005, 1019, 1020, 1009, 1082, 1083}, {1006, 1021, 1022, 1010, 1084, 1085},
    {1011, 1023, 1024, 1012, 1086, 1087}, {1013, 1067, 1026, 1014, 1088, 1089},
    {1068, 1028, 1069, 1030, 1090, 1091}, {1031, 1070, 1033, 1071, 1092, 1093},
};
constexpr int IDC_RANGES_LOAD = 1072;
constexpr int IDC_RANGES_SAVE = 1073;

}  // namespace sylmor::res
