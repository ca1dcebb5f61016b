#pragma once

// The length-probability file a length analysis is connected to: the
// retention probability of each length class, as the gear-selectivity
// program estimated it.  After a run the numbers of a class are divided by
// its probability (SelectivityProbability).
//
//   MxLengthProb file;
//   file.ReadSelectivityFile(path);        // never raises, never asks
//   double p = SelectivityProbability(file.Probabilities(), classText);

#include <vector>

#include <QString>

// One length class of the file and its retention probability.
struct LengthProbPair
{
    double Length = 0;
    double Probability = 0;
};

// The pairs in file order, with the cut level below which a probability is
// not used.
class LengthProbMap
{
public:
    double CutLevel() const { return m_cutLevel; }
    void SetCutLevel(double value) { m_cutLevel = value; }
    const std::vector<LengthProbPair>& Pairs() const { return m_pairs; }
    int Count() const { return static_cast<int>(m_pairs.size()); }
    void Add(double length, double probability) { m_pairs.push_back({length, probability}); }
    // No pairs, cut level 0.
    void Clear();

private:
    std::vector<LengthProbPair> m_pairs;
    double m_cutLevel = 0;
};

class MxLengthProb
{
public:
    QString FileName() const { return m_fileName; }
    QString Species() const { return m_species; }
    QString Description() const { return m_description; }
    int ClassWidth() const { return m_classWidth; }
    QString LengthUnit() const { return m_lengthUnit; }
    const LengthProbMap& Probabilities() const { return m_probabilities; }

    // Connects Path and reads it.  The path is kept even when no such file
    // exists (the analysis warns at its next run); the reading stops at the
    // first line that is not a class and a probability, keeping the pairs
    // before it.  Never raises and never shows a message.
    void ReadSelectivityFile(const QString& path);

    // The page's content line: Description, ClassWidth and LengthUnit
    // joined by ", "; empty while no file is connected.
    QString ContentText() const;

private:
    QString m_fileName;
    QString m_species;
    QString m_description;
    int m_classWidth = -1;
    QString m_lengthUnit;
    LengthProbMap m_probabilities;
};

// The divisor of the class whose label is ClassText (a number in the
// locale's form; 0 when it is none): the probability of the first pair
// with that length when it is at least the cut level and not 0, otherwise
// (and for a class the file does not list) 1.
double SelectivityProbability(const LengthProbMap& map, const QString& classText);

class MxCatchAnalysis;

// The name the gear-selectivity program gives the file of the species of
// the analysis' last run: "S_" + the species range text + "_" + the rows'
// fixed interval + "_" + the Length column's unit + ".sel"; "*.sel" when
// the run kept no species range (no range information, or no run yet).
QString ExpectedSelectivityFileName(const MxCatchAnalysis& analysis);
// The unit name of the Length column of the analysis' Data table (empty
// without one).
QString AnalysisLengthUnitName(const MxCatchAnalysis& analysis);
