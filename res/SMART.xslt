<?xml version="1.0" encoding="UTF-8"?>
<!--
  SMART attributes: the drive, a one-line verdict, then one table row per
  attribute. A state shows as a coloured marker with a symbol beside it, so
  it still reads on a black-and-white print. The raw value is shown in hex as
  the drive gives it, and in decimal beside it.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <xsl:variable name="reds" select="count(/KelvoraReport/SMART/Property[@Image='Red'])"/>
  <xsl:variable name="yellows" select="count(/KelvoraReport/SMART/Property[@Image='Yellow'])"/>

  <xsl:template match="/KelvoraReport">
    <html>
      <head>
        <meta charset="UTF-8"/>
        <title>S.M.A.R.T. attributes - <xsl:value-of select="@model"/></title>
        <style type="text/css">
          body { font-family: "DejaVu Sans", Tahoma, sans-serif; font-size: 13px; margin: 16px; color: #000000; background: #FFFFFF; }
          h1 { font-size: 18px; margin: 0 0 4px 0; }
          .drive { color: #444444; margin-bottom: 10px; }
          .drive span { margin-right: 18px; }
          .verdict { padding: 6px 10px; margin: 8px 0 12px 0; border: 1px solid #999999; font-weight: bold; }
          .verdict.good { background: #E6F4EA; border-color: #4CAF50; }
          .verdict.yellow { background: #FFF8D6; border-color: #E0B000; }
          .verdict.red { background: #FDE2E1; border-color: #D32F2F; }
          table { border-collapse: collapse; width: 100%; }
          th { text-align: left; border-bottom: 2px solid #555555; padding: 4px 6px; font-size: 12px; }
          td { border-bottom: 1px solid #DDDDDD; padding: 3px 6px; white-space: nowrap; }
          td.num, th.num { text-align: right; font-family: "DejaVu Sans Mono", Consolas, monospace; }
          td.raw { font-family: "DejaVu Sans Mono", Consolas, monospace; }
          tr.Yellow td { background: #FFF8D6; }
          tr.Red td { background: #FDE2E1; }
          .marker { display: inline-block; min-width: 64px; font-weight: bold; }
          .marker.Yellow { color: #8A6D00; }
          .marker.Red { color: #B71C1C; }
          h2 { font-size: 15px; margin: 18px 0 6px 0; }
          table.features { width: auto; }
          @media print { tr.Yellow td, tr.Red td, .verdict { -webkit-print-color-adjust: exact; } }
        </style>
      </head>
      <body>
        <h1><xsl:value-of select="@model"/></h1>
        <div class="drive">
          <span>Serial: <xsl:value-of select="@serial"/></span>
          <span>Firmware: <xsl:value-of select="@firmware"/></span>
          <span>Sectors: <xsl:value-of select="@LBA"/></span>
          <span><xsl:choose><xsl:when test="@isSSD='1'">Solid-state drive</xsl:when><xsl:otherwise>Hard disk</xsl:otherwise></xsl:choose></span>
          <span>Read: <xsl:value-of select="@time"/></span>
        </div>
        <xsl:call-template name="verdict"/>
        <table class="attributes">
          <tr>
            <th class="num">ID</th><th>Attribute</th><th class="num">Value</th><th class="num">Worst</th>
            <th class="num">Threshold</th><th>Raw (hex)</th><th class="num">Raw (decimal)</th><th>State</th>
          </tr>
          <xsl:apply-templates select="SMART/Property"/>
        </table>
        <xsl:apply-templates select="SSD"/>
        <p class="drive"><xsl:value-of select="@app"/></p>
      </body>
    </html>
  </xsl:template>

  <xsl:template name="verdict">
    <xsl:choose>
      <xsl:when test="$reds &gt; 0">
        <div class="verdict red">&#10006; Failing: <xsl:value-of select="$reds"/> attribute(s) at or past the drive's own limit. Back up the data now.</div>
      </xsl:when>
      <xsl:when test="$yellows &gt; 0">
        <div class="verdict yellow">&#9888; Watch: <xsl:value-of select="$yellows"/> attribute(s) worth a look.</div>
      </xsl:when>
      <xsl:otherwise>
        <div class="verdict good">&#10004; Good: no attribute needs attention.</div>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="Property">
    <tr class="{@Image}">
      <td class="num"><xsl:value-of select="@Num"/></td>
      <td><xsl:value-of select="normalize-space(@Attribute)"/></td>
      <td class="num"><xsl:value-of select="@Value"/></td>
      <td class="num"><xsl:value-of select="@Worst"/></td>
      <td class="num"><xsl:value-of select="@Threshold"/></td>
      <td class="raw"><xsl:value-of select="normalize-space(@Raw)"/></td>
      <td class="num"><xsl:call-template name="decimal"><xsl:with-param name="raw" select="@Raw"/></xsl:call-template></td>
      <td><xsl:apply-templates select="@Image"/></td>
    </tr>
  </xsl:template>

  <xsl:template match="@Image[.='Yellow']"><span class="marker Yellow">&#9888; Yellow</span></xsl:template>
  <xsl:template match="@Image[.='Red']"><span class="marker Red">&#10006; Red</span></xsl:template>

  <!-- The six raw bytes in decimal: the ten digits before the hyphen hold the
       vendor byte and bytes 10 to 7, the four after it bytes 6 and 5.
       Temperature rows already read in degrees and stay as they are. -->
  <xsl:template name="decimal">
    <xsl:param name="raw"/>
    <xsl:choose>
      <xsl:when test="string-length(substring-before($raw, '-')) = 10">
        <xsl:variable name="hex" select="concat(substring($raw, 3, 8), substring(substring-after($raw, '-'), 1, 4))"/>
        <xsl:call-template name="hex-to-decimal"><xsl:with-param name="hex" select="$hex"/></xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="normalize-space($raw)"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="hex-to-decimal">
    <xsl:param name="hex"/>
    <xsl:param name="sum" select="0"/>
    <xsl:choose>
      <xsl:when test="string-length($hex) = 0"><xsl:value-of select="format-number($sum, '0')"/></xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="hex-to-decimal">
          <xsl:with-param name="hex" select="substring($hex, 2)"/>
          <xsl:with-param name="sum" select="$sum * 16 + string-length(substring-before('0123456789ABCDEF', substring($hex, 1, 1)))"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="SSD">
    <h2>Solid-state drive</h2>
    <table class="features">
      <xsl:for-each select="Feature">
        <tr><td><xsl:value-of select="@Name"/></td><td><xsl:value-of select="@Value"/></td></tr>
      </xsl:for-each>
    </table>
  </xsl:template>
</xsl:stylesheet>
