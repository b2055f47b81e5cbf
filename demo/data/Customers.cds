<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0">
  <METADATA>
    <FIELDS>
      <FIELD attrname="CustNo" fieldtype="i4" DisplayLabel="Customer No"/>
      <FIELD attrname="Company" fieldtype="string" WIDTH="40"/>
      <FIELD attrname="Contact" fieldtype="string" WIDTH="30"/>
      <FIELD attrname="City" fieldtype="string" WIDTH="25"/>
      <FIELD attrname="Country" fieldtype="string" WIDTH="20"/>
      <FIELD attrname="Phone" fieldtype="string" WIDTH="20"/>
      <FIELD attrname="CreditLimit" fieldtype="money" DisplayLabel="Credit Limit"/>
      <FIELD attrname="LastOrder" fieldtype="date" DisplayLabel="Last Order"/>
      <FIELD attrname="Active" fieldtype="boolean"/>
    </FIELDS>
  </METADATA>
  <ROWDATA>
    <ROW CustNo="2001" Company="Bramblewood Kayak Outfitters" Contact="Mirela Oduya" City="Portland" Country="US" Phone="503-555-0142" CreditLimit="15000" LastOrder="20260311" Active="TRUE"/>
    <ROW CustNo="2002" Company="Saltmarsh Lantern Co." Contact="Jonas Feltmann" City="Bremen" Country="Germany" Phone="+49 421 555 0193" CreditLimit="8250.5" LastOrder="20251128" Active="TRUE"/>
    <ROW CustNo="2003" Company="Quarry Hill Climbing Gear" Contact="Priya Ramaswamy" City="Boulder" Country="US" Phone="303-555-0117" CreditLimit="22000" LastOrder="20260402" Active="TRUE"/>
    <ROW CustNo="2004" Company="Tidewater Reef Supplies" Contact="Elodie Marchetti" City="Nice" Country="France" Phone="+33 4 55 50 12 88" CreditLimit="5000" LastOrder="20240917" Active="FALSE"/>
    <ROW CustNo="2005" Company="Northgate Sail &amp; Canvas" Contact="Hallvard Brekke" City="Bergen" Country="Norway" Phone="+47 555 01 234" CreditLimit="12500.75" LastOrder="20260120" Active="TRUE"/>
    <ROW CustNo="2006" Company="Copperleaf Snorkel Hut" Contact="Kaimana Alapaki" City="Hilo" Country="US" Phone="808-555-0163" CreditLimit="3000" LastOrder="20251005" Active="TRUE"/>
    <ROW CustNo="2007" Company="Ridgeback Trail Outfitters" Contact="Tomasz Wierzbicki" City="Krakow" Country="Poland" Phone="+48 12 555 0177" CreditLimit="9600" Active="TRUE"/>
    <ROW CustNo="2008" Company="Blue Heron Dive Center" Contact="Adaeze Nwankwo" City="Lagos" Country="Nigeria" Phone="+234 1 555 0108" CreditLimit="7200" LastOrder="20260215" Active="TRUE"/>
    <ROW CustNo="2009" Company="Fjordline Wetsuits" Contact="Sigrun Ahlqvist" City="Stockholm" Country="Sweden" Phone="+46 8 555 019 20" CreditLimit="18000" LastOrder="20250630" Active="FALSE"/>
    <ROW CustNo="2010" Company="Mesa Verde Camping Supply" Contact="Rafael Quintana" City="Albuquerque" Country="US" Phone="505-555-0131" CreditLimit="11000" LastOrder="20260328" Active="TRUE"/>
    <ROW CustNo="2011" Company="Harbourside Rope Works" Contact="Fiona MacAskill" City="Oban" Country="UK" Phone="+44 1631 555 014" CreditLimit="4500.25" LastOrder="20251212" Active="TRUE"/>
    <ROW CustNo="2012" Company="Sunreef Underwater Optics" Contact="Haruto Kishimoto" City="Naha" Country="Japan" Phone="+81 98 555 0156" CreditLimit="25000" LastOrder="20260405" Active="TRUE"/>
  </ROWDATA>
</DATAPACKET>
