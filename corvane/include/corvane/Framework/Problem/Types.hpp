#pragma once
// MProblem: the union in which a reader hands the problem it has read to the driver. Each
// alternative carries one problem record, over the rewrite-system type of the table below; the
// driver takes the union apart and goes on with the record inside. The union has no other
// operation: what is shown or compared is the record.

#include <variant>

#include "corvane/Framework/Problem/AvCRewriting.hpp"
#include "corvane/Framework/Problem/AvCTermination.hpp"
#include "corvane/Framework/Problem/CRewriting.hpp"
#include "corvane/Framework/Problem/CSRewriting.hpp"
#include "corvane/Framework/Problem/CSTermination.hpp"
#include "corvane/Framework/Problem/CTermination.hpp"
#include "corvane/Framework/Problem/ICSRewriting.hpp"
#include "corvane/Framework/Problem/ICSTermination.hpp"
#include "corvane/Framework/Problem/IRewriting.hpp"
#include "corvane/Framework/Problem/ITermination.hpp"
#include "corvane/Framework/Problem/ORewriting.hpp"
#include "corvane/Framework/Problem/OSRewriting.hpp"
#include "corvane/Framework/Problem/OSTermination.hpp"
#include "corvane/Framework/Problem/Rewriting.hpp"
#include "corvane/Framework/Problem/Termination.hpp"
#include "trs/Identifiers.hpp"
#include "trs/TRSs.hpp"

namespace corvane {

// The rewrite systems the readers deliver.
using OSVar     = trs::IdVOS<trs::IdVTRS>;
using OSSym     = trs::IdFOS<trs::IdFTRS>;                   // Order-sorted plain symbols.
using OSCSSym   = trs::IdFOS<trs::IdFCS<trs::IdFTRS>>;       // ... carrying a replacement map.
using OSAvCSym  = trs::IdFOS<trs::IdFAvC<trs::IdFTRS>>;      // ... carrying an A, C, AC or no attribute.
using OSPlainTRS  = trs::OSTRS<trs::TRS<OSSym, OSVar>>;      // Order-sorted, plain symbols.
using OSPlainCTRS = trs::OSTRS<trs::CTRS<OSSym, OSVar>>;     // Order-sorted conditional, plain symbols.
using OSCSTRS     = trs::OSTRS<trs::TRS<OSCSSym, OSVar>>;    // Order-sorted, context-sensitive symbols.
using OSAvCTRS    = trs::OSTRS<trs::TRS<OSAvCSym, OSVar>>;   // Order-sorted, attributed symbols.
using PlainTRS    = trs::TRS<trs::IdFTRS, trs::IdVTRS>;      // Plain and unsorted (outermost only).

// The problem classes: each kind over the rewrite system its reader delivers. These are the
// names the readers, the driver and the processors use; the kinds' own templates stay for the
// few places that need another system.

// Rewriting problems:
using RewProblem    = Rew<OSPlainTRS>;
using IRewProblem   = IRew<OSPlainTRS>;
using OSRewProblem  = OSRew<OSPlainTRS>;
using CSRewProblem  = CSRew<OSCSTRS>;
using ICSRewProblem = ICSRew<OSCSTRS>;
using AvCRewProblem = AvCRew<OSAvCTRS>;
using CRewProblem   = CRew<OSPlainCTRS>;

// Dependency-pair problems:
using DPProblem     = TProblem<OSPlainTRS>;
using IDPProblem    = ITProblem<OSPlainTRS>;
using OSDPProblem   = OSTProblem<OSPlainTRS>;
using CSDPProblem   = CSTProblem<OSCSTRS>;
using ICSDPProblem  = ICSTProblem<OSCSTRS>;
using CDPProblem    = CTProblem<OSPlainCTRS>;
using AvCDPProblem  = AvCTProblem<OSAvCTRS>;

// The alternatives, in tag order.
struct MRewriting      { RewProblem problem; };      //  0  TPDB reader
struct MIRewriting     { IRewProblem problem; };     //  1  TPDB reader
struct MCRewriting     { CRewProblem problem; };     //  2  TPDB reader
struct MORewriting     { ORew<PlainTRS> problem; };  //  3  TPDB reader
struct MCSRewriting    { CSRewProblem problem; };    //  4  TPDB reader
struct MICSRewriting   { ICSRewProblem problem; };   //  5  TPDB and OBJ readers
struct MOSRewriting    { OSRewProblem problem; };    //  6  OBJ reader
struct MAvCRewriting   { AvCRewProblem problem; };   //  7  TPDB and OBJ readers
struct MTermProblem    { DPProblem problem; };       //  8  TPDB reader
struct MITermProblem   { IDPProblem problem; };      //  9  TPDB reader
struct MCTermProblem   { CDPProblem problem; };      // 10  TPDB reader
struct MCSTermProblem  { CSDPProblem problem; };     // 11  TPDB reader
struct MICSTermProblem { ICSDPProblem problem; };    // 12  TPDB reader
struct MAvCTermProblem { AvCDPProblem problem; };    // 13  no reader

using MProblem = std::variant<MRewriting, MIRewriting, MCRewriting, MORewriting, MCSRewriting, MICSRewriting,
                              MOSRewriting, MAvCRewriting, MTermProblem, MITermProblem, MCTermProblem,
                              MCSTermProblem, MICSTermProblem, MAvCTermProblem>;

}  // namespace corvane
