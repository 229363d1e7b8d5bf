/*
 * Turns an OrganSelection into the numbered conclusion text of the quick template. A Conclusion
 * object is built for one call. run() visits the organs in a fixed order. Each visit either
 * appends a numbered line to lines (addLine, which counts n) or appends a name to normal
 * (addNormal). Some visits only set flags instead: organ not shown, appendix or intestine normal,
 * pouch fluid, ureters. Later steps read those flags, so the order of calls in run() matters. At
 * the end, assemble() puts the numbered lines first and the normal list or a pregnancy phrase
 * last, as the final numbered line.
 */
#include "QuickGeneratorParts.h"

using namespace Qt::StringLiterals;
using namespace QuickParts;

namespace {

class Conclusion
{
public:
    // The composers are built from the same selection and colour setting. Every conclude() call
    // therefore reads the codes that s holds.
    Conclusion(const OrganSelection &selection, bool colour, const ComposerRegistry &registry)
        : s(selection), composers(selection, colour, registry)
    {
    }

    // Order is significant. uterus() and pregnancy() must run before pouchFluid is checked, and
    // the organ steps must run before remarks() reads their not-shown flags. If normal is still
    // empty at the first check, nothing is appended there. Remarks added afterwards are still
    // closed by the full stop at the second check.
    QString run()
    {
        simpleNamed(Organ::Heart, u"心脏"_s);
        lineAndRemainder(Organ::Carotid, u"双侧颈动脉"_s);
        pair(Organ::RightEye, Organ::LeftEye, u"双眼"_s, u"右眼"_s, u"左眼"_s);
        simpleNamed(Organ::Thyroid, u"甲状腺"_s);
        breasts();
        simpleNamed(Organ::Stomach, u"胃"_s);
        simpleNamed(Organ::Liver, u"肝"_s);
        notShownNamed(Organ::Gallbladder, u"胆"_s, gallbladderNotShown);
        notShownNamed(Organ::Pancreas, u"胰"_s, pancreasNotShown);
        notShownNamed(Organ::Spleen, u"脾"_s, spleenNotShown);
        kidneys();
        notShownNamed(Organ::Bladder, u"膀胱"_s, bladderNotShown);
        notShownNamed(Organ::Prostate, u"前列腺"_s, prostateNotShown);
        lineAndRemainder(Organ::SeminalVesicle, u"双侧精囊"_s);
        pair(Organ::RightTestis, Organ::LeftTestis, u"双侧睾丸"_s, u"右睾丸"_s, u"左睾丸"_s);
        findingOrFlag(Organ::Appendix, appendixNormal);
        findingOrFlag(Organ::Intestine, intestineNormal);
        uterus();
        pregnancy();
        adnexa();
        // Lists the pouch fluid after the adnexa. The whole wording sits in the prefix, so the
        // text part is empty.
        if (pouchFluid)
            addLine(u"、子宫直肠窝积液。"_s, {});
        // The normal-findings phrase follows the named organs before remarks() runs, so that any
        // remarks come after it, separated by a comma.
        if (marked && !normal.isEmpty())
            normal += u"未见明显异常声像"_s;
        remarks();
        if (marked && !normal.isEmpty())
            normal += u"。"_s;
        if (s.pleuralEffusion())
            addLine(u"、胸腔积液。"_s, {});
        if (s.abdominalEffusion())
            addLine(u"、腹腔积液。"_s, {});
        bodySurface();
        legs();
        QString text = assemble();
        // The ovulation phrase is attached to the assembled text with no number. It is left out
        // when the uterus carries the rudimentary entry.
        if (s.isSelected(Organ::Ovulation) && !s.hasDisease(Organ::Uterus, UterusRudimentaryEntry))
            text += u"侧卵巢见发展/优势/成熟卵泡。"_s;
        return text;
    }

private:
    bool selected(Organ o) const { return s.isSelected(o); }
    bool abnormal(Organ o) const { return s.isAbnormal(o); }

    // A numbered line always counts as something to report.
    void addLine(const QString &prefix, const QString &text)
    {
        // n is the number of the line just written. assemble() uses n + 1 for the closing line.
        // Example: after two lines, this line is "3、" and the closing line becomes "4、".
        ++n;
        lines += QString::number(n) + prefix + text + CrLf;
        // Set even when text is empty, so assemble() treats any numbered line as a finding.
        marked = true;
    }
    void addLine(const QString &text) { addLine(u"、"_s, text); }

    void addNormal(const QString &name)
    {
        // Names are joined directly, with no separator added here. Only remarks() inserts commas.
        normal += name;
        marked = true;
    }

    // Every organ takes the same turn: not selected, nothing; abnormal,
    // whatever its finding adds (mostly a numbered line); normal, its name
    // among the normal organs.
    template<class Finding>
    void organ(Organ o, const QString &normalName, const Finding &whenAbnormal)
    {
        // Unselected organs leave every field untouched. That includes marked, so a selection with
        // no ticked boxes yields an empty text.
        if (!selected(o))
            return;
        if (abnormal(o))
            whenAbnormal();
        else
            addNormal(normalName);
    }

    // Abnormal: a numbered line whatever the composer says; normal: named.
    void simpleNamed(Organ o, const QString &name)
    {
        // The composer is called only in the abnormal branch, inside the lambda.
        organ(o, name, [&] { addLine(composers.conclude(o).text); });
    }

    // Abnormal: the finding's line, and the part of the organ that is still
    // normal named with the normal organs.
    void lineAndRemainder(Organ o, const QString &name)
    {
        organ(o, name, [&] {
            const ComposerOutput out = composers.conclude(o);
            addLine(out.text);
            // The remainder may be empty. addNormal still sets marked.
            addNormal(out.normalRemainder);
        });
    }

    // Abnormal without a finding: the organ could not be seen, which the
    // remarks say.
    void notShownNamed(Organ o, const QString &name, bool &notShown)
    {
        organ(o, name, [&] {
            const ComposerOutput out = composers.conclude(o);
            // flag true means the composer produced a finding line. Otherwise the organ is
            // reported only as not shown, through remarks(), and it is not added to the normal
            // names.
            if (out.flag)
                addLine(out.text);
            else
                notShown = true;
        });
    }

    // Normal: only a remark; abnormal: a line when there is a finding.
    void findingOrFlag(Organ o, bool &normalFlag)
    {
        if (!selected(o))
            return;
        // A normal appendix or intestine is never named in normal. It only raises the flag that
        // remarks() turns into its own sentence.
        if (!abnormal(o)) {
            normalFlag = true;
            return;
        }
        const ComposerOutput out = composers.conclude(o);
        if (out.flag)
            addLine(out.text);
        // The organ counts as reported even when the composer gave no line.
        marked = true;
    }

    // Eyes and testes: identical codes on both sides give one text for "双".
    void pair(Organ rightOrgan, Organ leftOrgan, const QString &bothName, const QString &rightName,
              const QString &leftName)
    {
        // Both sides selected and both abnormal are handled together. Codes that are equal as
        // strings, including ticking order, get one Both text. Example: right "ab", left "ab"
        // gives one line; right "ab", left "ba" gives two texts on one line.
        const bool r = selected(rightOrgan), l = selected(leftOrgan);
        const bool ra = abnormal(rightOrgan), la = abnormal(leftOrgan);
        if (r && l) {
            if (!ra && !la) {
                addNormal(bothName);
            } else if (ra && !la) {
                addLine(composers.conclude(rightOrgan, Right).text);
                addNormal(leftName);
            } else if (!ra && la) {
                addLine(composers.conclude(leftOrgan, Left).text);
                addNormal(rightName);
            } else if (s.codes(rightOrgan) != s.codes(leftOrgan)) {
                addLine(composers.conclude(rightOrgan, Right).text + composers.conclude(leftOrgan, Left).text);
            } else {
                addLine(composers.conclude(rightOrgan, Both).text);
            }
        } else if (r) {
            // With only one side ticked, organ() decides between a finding line and the side's
            // normal name.
            organ(rightOrgan, rightName, [&] { addLine(composers.conclude(rightOrgan, Right).text); });
        } else if (l) {
            organ(leftOrgan, leftName, [&] { addLine(composers.conclude(leftOrgan, Left).text); });
        }
    }

    void breasts()
    {
        const bool r = selected(Organ::RightBreast), l = selected(Organ::LeftBreast);
        const bool ra = abnormal(Organ::RightBreast), la = abnormal(Organ::LeftBreast);
        // The lambdas delay the composer call, so conclude() runs only in the branches that use
        // the text. The side is given by the line prefix, not by a side argument.
        const auto right = [&] { return composers.conclude(Organ::RightBreast).text; };
        const auto left = [&] { return composers.conclude(Organ::LeftBreast).text; };
        if (r && l) {
            if (!ra && !la) {
                addNormal(u"双侧乳房"_s);
            } else if (ra && !la) {
                addLine(u"、右"_s, right());
                addNormal(u"左侧乳房"_s);
            } else if (!ra && la) {
                addLine(u"、左"_s, left());
                addNormal(u"右侧乳房"_s);
            } else if (s.codes(Organ::RightBreast) != s.codes(Organ::LeftBreast)) {
                // The Left label is placed between the two texts, inside one numbered line.
                addLine(u"、右"_s, right() + Left + left());
            } else {
                // With equal codes, the right composer text stands for both sides.
                addLine(u"、双"_s, right());
            }
        } else if (r) {
            organ(Organ::RightBreast, u"右乳房"_s, [&] { addLine(u"、右"_s, right()); });
        } else if (l) {
            organ(Organ::LeftBreast, u"左乳房"_s, [&] { addLine(u"、左"_s, left()); });
        }
    }

    void kidneys()
    {
        const bool r = selected(Organ::RightKidney), l = selected(Organ::LeftKidney);
        const bool ra = abnormal(Organ::RightKidney), la = abnormal(Organ::LeftKidney);
        // The ureter flags decide which ureter names follow at the end. A normal kidney's ureter
        // counts as clear. An abnormal kidney's ureter counts as clear only if the composer
        // reports ureterClear. The both-normal and single-normal names already contain the
        // ureters, so they set no flag.
        if (r && l) {
            if (!ra && !la) {
                addNormal(u"双肾双输尿管"_s);
            } else if (ra && !la) {
                // Example: the right side is abnormal with ureterClear true. That gives the right
                // line, then "左肾" in normal, then both flags are set, so the check at the end adds
                // "双输尿管".
                const ComposerOutput right = composers.conclude(Organ::RightKidney, Right);
                addLine(right.text);
                addNormal(u"左肾"_s);
                ureterLeft = true;
                ureterRight = right.ureterClear;
            } else if (!ra && la) {
                const ComposerOutput left = composers.conclude(Organ::LeftKidney, Left);
                addLine(left.text);
                addNormal(u"右肾"_s);
                ureterRight = true;
                ureterLeft = left.ureterClear;
            } else if (s.codes(Organ::RightKidney) != s.codes(Organ::LeftKidney)) {
                const ComposerOutput right = composers.conclude(Organ::RightKidney, Right);
                const ComposerOutput left = composers.conclude(Organ::LeftKidney, Left);
                addLine(right.text + left.text);
                ureterRight = right.ureterClear;
                ureterLeft = left.ureterClear;
            } else {
                const ComposerOutput both = composers.conclude(Organ::RightKidney, Both);
                addLine(both.text);
                ureterRight = ureterLeft = both.ureterClear;
            }
        } else if (r) {
            organ(Organ::RightKidney, u"右肾右输尿管"_s, [&] {
                const ComposerOutput right = composers.conclude(Organ::RightKidney, Right);
                addLine(right.text);
                ureterRight = right.ureterClear;
            });
        } else if (l) {
            organ(Organ::LeftKidney, u"左肾左输尿管"_s, [&] {
                const ComposerOutput left = composers.conclude(Organ::LeftKidney, Left);
                addLine(left.text);
                ureterLeft = left.ureterClear;
            });
        }
        if (ureterRight && ureterLeft)
            addNormal(u"双输尿管"_s);
        else if (ureterRight)
            addNormal(u"右输尿管"_s);
        else if (ureterLeft)
            addNormal(u"左输尿管"_s);
    }

    void uterus()
    {
        organ(Organ::Uterus, u"子宫"_s, [&] {
            // Uses the codes-exactly check from QuickParts: the pouch entry must be the only code.
            // With one more disease, the composer path is taken.
            if (codesAreExactly(s, Organ::Uterus, UterusPouchFluidEntry)) {
                // Fluid in the pouch alone leaves the uterus itself normal.
                addNormal(u"子宫"_s);
                pouchFluid = true;
            } else {
                const ComposerOutput out = composers.conclude(Organ::Uterus);
                addLine(out.text);
                // Lets the composer's output decide whether the pouch line is added later.
                pouchFluid = out.pouchFluid;
            }
        });
    }

    // Early pregnancy as a closing phrase (W) unless something is abnormal;
    // a normal foetus as the closing phrase Y.
    void pregnancy()
    {
        // A normal early pregnancy, or one whose only code is the pouch entry, ends the text with
        // its phrase. Any other abnormal code gives a numbered line instead.
        const auto early = [&](Organ o, int pouchEntry, const QString &phrase) {
            if (!abnormal(o)) {
                earlyPhrase = phrase;
            } else if (codesAreExactly(s, o, pouchEntry)) {
                earlyPhrase = phrase;
                pouchFluid = true;
            } else {
                const ComposerOutput out = composers.conclude(o);
                addLine(out.text);
                pouchFluid = out.pouchFluid;
            }
        };
        // The else-if chain considers only the first ticked pregnancy box, in this order. At most
        // one of earlyPhrase and foetalPhrase is therefore ever set.
        if (selected(Organ::VeryEarlyPregnancy)) {
            early(Organ::VeryEarlyPregnancy, VeryEarlyPouchFluidEntry, u"宫内早早孕。"_s);
        } else if (selected(Organ::EarlyPregnancy)) {
            early(Organ::EarlyPregnancy, EarlyPouchFluidEntry, u"宫内早孕。"_s);
        } else if (selected(Organ::EarlyMidPregnancy)) {
            if (abnormal(Organ::EarlyMidPregnancy))
                addLine(composers.conclude(Organ::EarlyMidPregnancy).text);
            else
                foetalPhrase = u"单活胎头位中孕（相当于孕周天）。"_s;
        } else if (selected(Organ::MidLatePregnancy)) {
            if (abnormal(Organ::MidLatePregnancy))
                addLine(composers.conclude(Organ::MidLatePregnancy).text);
            else
                foetalPhrase = u"单活胎头位中晚孕。"_s;
        }
    }

    void adnexa()
    {
        // When the uterus carries the adnexa-not-shown entry, neither adnexa is named nor reported
        // as not shown.
        if (s.hasDisease(Organ::Uterus, UterusAdnexaNotShownEntry))
            return;
        const bool r = selected(Organ::RightAdnexa), l = selected(Organ::LeftAdnexa);
        const bool ra = abnormal(Organ::RightAdnexa), la = abnormal(Organ::LeftAdnexa);
        if (r && l) {
            if (!ra && !la) {
                addNormal(u"双侧附件"_s);
            } else if (ra && !la) {
                // Only the abnormal side needs a conclude() call. The helper also names the other
                // side as normal, unless the finding covers both sides.
                oneSideAbnormal(composers.conclude(Organ::RightAdnexa), u"、右附件"_s, rightAdnexaNotShown,
                                u"左附件"_s);
            } else if (!ra && la) {
                oneSideAbnormal(composers.conclude(Organ::LeftAdnexa), u"、左附件"_s, leftAdnexaNotShown,
                                u"右附件"_s);
            } else if (s.codes(Organ::RightAdnexa) != s.codes(Organ::LeftAdnexa)) {
                // Different codes on both sides give four outcomes. Neither flag means both not
                // shown, and remarks() merges that into one sentence. One flag gives that side's
                // line, and the other side is not shown. With both flags, a bilateral left result
                // gives one "双附件" line with the right text; otherwise both texts go on one line.
                const ComposerOutput right = composers.conclude(Organ::RightAdnexa);
                const ComposerOutput left = composers.conclude(Organ::LeftAdnexa);
                if (!right.flag && !left.flag) {
                    rightAdnexaNotShown = leftAdnexaNotShown = true;
                } else if (right.flag && !left.flag) {
                    addLine(u"、右附件"_s, right.text);
                    leftAdnexaNotShown = true;
                } else if (!right.flag && left.flag) {
                    addLine(u"、左附件"_s, left.text);
                    rightAdnexaNotShown = true;
                } else if (left.bilateral) {
                    addLine(u"、双附件"_s, right.text);
                } else {
                    addLine(u"、右附件"_s, right.text + u"左附件"_s + left.text);
                }
            } else {
                // With equal codes, one conclude() of the right side stands for both.
                const ComposerOutput both = composers.conclude(Organ::RightAdnexa);
                if (both.flag)
                    addLine(u"、双附件"_s, both.text);
                else
                    rightAdnexaNotShown = leftAdnexaNotShown = true;
            }
        } else if (r) {
            singleAdnexa(Organ::RightAdnexa, u"、右附件"_s, rightAdnexaNotShown, u"右附件"_s);
        } else if (l) {
            singleAdnexa(Organ::LeftAdnexa, u"、左附件"_s, leftAdnexaNotShown, u"左附件"_s);
        }
    }

    void oneSideAbnormal(const ComposerOutput &out, const QString &label, bool &notShown,
                         const QString &otherName)
    {
        // A bilateral result takes priority over the side label and stops the other side from
        // being named normal.
        if (out.bilateral)
            addLine(u"、双附件"_s, out.text);
        else if (out.flag)
            addLine(label, out.text);
        // Set whatever the bilateral setting is. A bilateral result without flag writes a line and
        // is also reported as not shown.
        notShown = !out.flag;
        if (!out.bilateral)
            addNormal(otherName);
    }

    void singleAdnexa(Organ o, const QString &label, bool &notShown, const QString &name)
    {
        // With only this side ticked, a bilateral result still gets the "双附件" label.
        organ(o, name, [&] {
            const ComposerOutput out = composers.conclude(o);
            if (out.flag)
                addLine(out.bilateral ? u"、双附件"_s : label, out.text);
            else
                notShown = true;
        });
    }

    // Organs that could not be seen, and the appendix and intestine when
    // normal, are named after the normal organs.
    void remarks()
    {
        // A comma is added only when something already stands in normal. The first remark
        // therefore starts without one.
        const auto remark = [&](bool flag, const QString &text) {
            if (!flag)
                return;
            if (!normal.isEmpty())
                normal += u"，"_s;
            normal += text;
            marked = true;
        };
        remark(gallbladderNotShown, u"餐后胆囊显示不清"_s);
        remark(pancreasNotShown, u"胰腺因胃肠气干扰显示不清"_s);
        remark(spleenNotShown, u"脾因肺下界掩盖显示不清"_s);
        remark(bladderNotShown, u"膀胱无尿显示不清"_s);
        remark(prostateNotShown, u"因膀胱不充盈，前列腺显示不清"_s);
        remark(appendixNormal, u"右下腹未见典型阑尾肿大声像"_s);
        // The intestine wording depends on whether it opens the list. It has its own text, not
        // remark(), because the two wordings differ.
        if (intestineNormal) {
            normal += normal.isEmpty() ? u"肠区扫查未见明显异常声像"_s : u"，肠区扫查未发现明显异常声像"_s;
            marked = true;
        }
        // Both adnexa not shown become one combined remark, not two side remarks.
        if (rightAdnexaNotShown && leftAdnexaNotShown) {
            remark(true, u"膀胱不充盈，双附件显示不清"_s);
        } else {
            remark(rightAdnexaNotShown, u"右附件显示不清"_s);
            remark(leftAdnexaNotShown, u"左附件显示不清"_s);
        }
    }

    void bodySurface()
    {
        // The normal name is a whole sentence with its own full stop. An abnormal body surface
        // counts as reported even without a line.
        organ(Organ::BodySurface, u"肿胀处扫查未见明显异常声像。"_s, [&] {
            const ComposerOutput out = composers.conclude(Organ::BodySurface);
            if (out.flag)
                addLine(out.text);
            marked = true;
        });
    }

    void legs()
    {
        const bool r = selected(Organ::RightLeg), l = selected(Organ::LeftLeg);
        const bool ra = abnormal(Organ::RightLeg), la = abnormal(Organ::LeftLeg);
        const auto right = [&] { return composers.conclude(Organ::RightLeg, Right).text; };
        const auto left = [&] { return composers.conclude(Organ::LeftLeg, Left).text; };
        // A normal side's sentence goes into normal, and the abnormal side's text is a numbered
        // line. The order of these calls does not change the output, because assemble() places
        // lines before normal. Both abnormal always gives two texts on one line; there is no Both
        // case.
        if (r && l) {
            if (!ra && !la) {
                addNormal(u"双下肢血管扫查未见明显异常声像。"_s);
            } else if (ra && !la) {
                addNormal(u"左下肢血管扫查未见明显异常声像。"_s);
                addLine(right());
            } else if (!ra && la) {
                addNormal(u"右下肢血管扫查未见明显异常声像。"_s);
                addLine(left());
            } else {
                addLine(right() + left());
            }
        } else if (r) {
            organ(Organ::RightLeg, u"右下肢血管扫查未见明显异常声像。"_s, [&] { addLine(right()); });
        } else if (l) {
            organ(Organ::LeftLeg, u"左下肢血管扫查未见明显异常声像。"_s, [&] { addLine(left()); });
        }
    }

    // The numbered lines, then the normal organs (or the pregnancy phrase)
    // as the last numbered line, which carries no line break.
    QString assemble() const
    {
        // The closing line continues the numbering. Example: with n = 2, it starts "3、".
        const QString next = QString::number(n + 1) + u"、"_s;
        // The foetal phrase becomes the closing line. Any normal organs follow it, prefixed "母体".
        // When there are no numbered lines, it appears without a number.
        if (!foetalPhrase.isEmpty() && marked) {
            const QString mother = normal.isEmpty() ? QString() : u"母体"_s + normal;
            return n > 0 ? lines + next + foetalPhrase + mother : foetalPhrase + mother;
        }
        // Without pregnancy phrases, the normal list becomes the closing line. If normal is empty,
        // the text ends with the last line's CrLf. If n is 0, the list stands alone with no
        // number.
        if (foetalPhrase.isEmpty() && earlyPhrase.isEmpty() && marked) {
            if (n > 0)
                return lines + (normal.isEmpty() ? QString() : next + normal);
            return normal;
        }
        // A foetal phrase with nothing reported stands alone.
        if (!foetalPhrase.isEmpty())
            return foetalPhrase;
        // The early phrase is followed directly by the normal list, with no "母体" prefix.
        if (!earlyPhrase.isEmpty() && marked)
            return n > 0 ? lines + next + earlyPhrase + normal : earlyPhrase + normal;
        if (!earlyPhrase.isEmpty())
            return earlyPhrase;
        return {};
    }

    const OrganSelection &s;
    const Composers composers;
    // n is the count of numbered lines written so far.
    int n = 0;
    QString lines;
    QString normal;
    QString earlyPhrase;   // W
    QString foetalPhrase;  // Y
    // marked is true once anything was reported, either a line or a normal name or remark. It
    // decides whether assemble() writes the normal list.
    bool marked = false;
    bool gallbladderNotShown = false;
    bool pancreasNotShown = false;
    bool spleenNotShown = false;
    bool bladderNotShown = false;
    bool prostateNotShown = false;
    bool rightAdnexaNotShown = false;
    bool leftAdnexaNotShown = false;
    bool appendixNormal = false;
    bool intestineNormal = false;
    // Written by uterus() and by pregnancy(), and read after adnexa().
    bool pouchFluid = false;
    bool ureterRight = false;
    bool ureterLeft = false;
};

} // namespace

// Each call builds a fresh Conclusion, because its counters and flags start at zero and are never
// reset.
QString QuickParts::quickConclusion(const OrganSelection &selection, bool colour, const ComposerRegistry &composers)
{
    return Conclusion(selection, colour, composers).run();
}
