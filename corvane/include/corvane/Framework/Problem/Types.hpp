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

// The alternatives, in tag order.
struct MRewriting      { Rew<OSPlainTRS> problem; };         //  0  TPDB reader
struct MIRewriting     { IRew<OSPlainTRS> problem; };        //  1  TPDB reader
struct MCRewriting     { CRew<OSPlainCTRS> problem; };       //  2  TPDB reader
struct MORewriting     { ORew<PlainTRS> problem; };          //  3  TPDB reader
struct MCSRewriting    { CSRew<OSCSTRS> problem; };          //  4  TPDB reader
struct MICSRewriting   { ICSRew<OSCSTRS> problem; };         //  5  TPDB and OBJ readers
struct MOSRewriting    { OSRew<OSPlainTRS> problem; };       //  6  OBJ reader
struct MAvCRewriting   { AvCRew<OSAvCTRS> problem; };        //  7  TPDB and OBJ readers
struct MTermProblem    { TProblem<OSPlainTRS> problem; };    //  8  TPDB reader
struct MITermProblem   { ITProblem<OSPlainTRS> problem; };   //  9  TPDB reader
struct MCTermProblem   { CTProblem<OSPlainCTRS> problem; };  // 10  TPDB reader
struct MCSTermProblem  { CSTProblem<OSCSTRS> problem; };     // 11  TPDB reader
struct MICSTermProblem { ICSTProblem<OSCSTRS> problem; };    // 12  TPDB reader
struct MAvCTermProblem { AvCTProblem<OSAvCTRS> problem; };   // 13  no reader

using MProblem = std::variant<MRewriting, MIRewriting, MCRewriting, MORewriting, MCSRewriting, MICSRewriting,
                              MOSRewriting, MAvCRewriting, MTermProblem, MITermProblem, MCTermProblem,
                              MCSTermProblem, MICSTermProblem, MAvCTermProblem>;

}  // namespace corvane
