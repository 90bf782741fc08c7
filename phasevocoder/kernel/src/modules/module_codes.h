#pragma once
// Module kinds: the integer codes the kernel uses and the short words of the argument vector and
// of printed reports, plus a few smaller word/value translations. No state.

#include <string>

class BreakPointDesc;

// Bits 8-11 ((code >> 8) & 0xF) give the family: 0 inputs, 1 analyses, 2 filters, 3 mixers,
// 6 time-domain effects, 10 raw spectrum, 11 unknown.
enum ModuleTypesE : int {
    eNUM_NUM = 1, eNUM_POS = 2, eNUM_MEM = 3,
    eFFT = 256, eCED = 257, eF0 = 258, eFORMANT_CED = 259, eLPC = 260, eFORMANT_LPC = 261,
    eFREEZE = 262, eMASK = 263, eNEWFREEZE = 264, ePIC = 265, eREASFFT = 266, eTENV = 267,
    eFORMANT_TENV = 268, eCED_INV = 273, eF0P = 274, eLPC_INV = 276, eTENV_INV = 283,
    eBANDE = 512, eGABARIT = 513, eHARMONY = 514, eBREAKPT = 515, eAR = 516, eSURFACE = 517,
    eFIFOF = 518, eFOF = 519, eCOMGAB = 520, eCLIP = 521, eDENOISE = 522, eFSHIFT = 523, eSUB = 524,
    eENVSCAL = 525, eVCONV = 526,
    eCROSS = 768, eADD = 769, eMUL = 770, eAMUL = 786, ePMUL = 802,
    eENVELOP = 1536, eGAIN = 1537, eFILTER = 1538, eTREMOLO = 1539,
    eRAW = 2560, eUNKNOWN_MODULE = 2816,
};

inline int moduleFamily(int code) {
    return (code >> 8) & 0xF;
}

enum AnaMaskE : int { eMaskAmp = 1, eMaskFreq = 2, eMaskAll3 = 3, eMaskWeight = 4, eMaskAll = 6, eMaskBad = 8 };
typedef int GabaritModeE;
enum TranspositionModeE : int { eTransResampling = 0, eTransAutomatic = 1, eTransSpectral = 2 };

ModuleTypesE chainetocode(const std::string& word);
const char* codetochaine(ModuleTypesE code);
// Erases the first occurrence of option from text (found tells whether there was one).
std::string& detect_filter_option(std::string& text, const char* option, bool& found);
int chartomask(const char* word);
const char* masktochar(AnaMaskE mask);
const char* GABenum_to_string(GabaritModeE mode);
const char* FFTencoding_to_string(int encoding);
int ampliChaineToType(const char* word);
void Print_Transposition_Params(TranspositionModeE mode, BreakPointDesc* desc);
